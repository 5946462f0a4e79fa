#pragma once
// One field's values for every record slot: a null bitmap (bit set = null)
// and fixed-width slots, except that a string's slot holds a TextRef into the
// column's heap and memo and blob keep spans into it. Strings take their
// length, not their field's size: a short value costs its bytes and eight.
// Slots only grow; a slot's value changes in place, and a changed string or
// memo appends its new bytes to the heap (heap bytes are never rewritten, so
// slots may share them).

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "buffer.h"
#include "field_types.h"
#include "status.h"
#include "unaligned.h"

namespace engine {

static_assert(std::endian::native == std::endian::little,
              "slots hold values in the packet's little-endian form");

struct Span {
  uint64_t offset;
  uint64_t size;
};

// A string's place in its column's heap, in one word: the offset in the
// high 48 bits, the length in bytes (at most 65535) in the low 16.
namespace text_ref {
inline constexpr int kLengthBits = 16;
inline uint64_t Make(uint64_t offset, uint64_t bytes) { return offset << kLengthBits | bytes; }
inline uint64_t Offset(uint64_t ref) { return ref >> kLengthBits; }
inline uint32_t Bytes(uint64_t ref) { return static_cast<uint32_t>(ref & 0xFFFF); }
}  // namespace text_ref

class Column {
 public:
  explicit Column(FieldDef def);

  const FieldDef& def() const { return def_; }
  cds_field_type type() const { return def_.type; }
  uint32_t width() const { return width_; }
  uint32_t slot_count() const { return slot_count_; }

  bool IsNull(uint32_t slot) const { return (nulls_.as<uint64_t>()[slot >> 6] >> (slot & 63)) & 1; }
  bool HasNulls() const;
  cds_value Get(uint32_t slot) const;
  // Get of each of `count` slots, into out[0..count): the type is looked at
  // once, not once a value.
  void GetMany(const uint32_t* slots, size_t count, cds_value* out) const;
  // The bytes of a string-like value (not null).
  std::string_view BytesAt(uint32_t slot) const;
  // A string's TextRef (IsSizedString columns).
  uint64_t TextRefAt(uint32_t slot) const { return Load<uint64_t>(SlotAt(slot)); }
  const uint8_t* SlotAt(uint32_t slot) const { return values_.data() + size_t{slot} * width_; }

  // Checks that `value` may be stored in this field (kind, size, range,
  // required); `where` names the field for the message.
  Status Check(const cds_value& value) const;
  // The first of `count` values (values[i * stride]) that Check refuses,
  // its status in *refusal; `count` when Check takes them all.
  size_t FirstRefused(const cds_value* values, size_t stride, size_t count, Status* refusal) const;
  // These expect a value that passed Check.
  void Append(const cds_value& value);
  void Set(uint32_t slot, const cds_value& value);
  void AppendCopyOf(uint32_t slot);
  // Room for `count` more values (values[i * stride]), heap bytes too, so
  // that AppendMany of them allocates nothing. Throws std::bad_alloc.
  void ReserveFor(const cds_value* values, size_t stride, size_t count);
  // Append of each of `count` values (values[i * stride]), in order, after
  // ReserveFor of the same values.
  void AppendMany(const cds_value* values, size_t stride, size_t count);
  // Room for `slots` slots (bitmap and slots or spans; not the heap), so
  // appending up to that many never reallocates.
  void ReserveSlots(uint32_t slots);
  // The bytes ReserveSlots(slots) holds.
  uint64_t SlotStorage(uint64_t slots) const;

  // Raw storage, for the packet readers and writers. Resize with
  // SetSlotCount so the bitmap and slots stay in step. A string's heap
  // holds its values' bytes (UTF-16LE for wide strings).
  Buffer& nulls() { return nulls_; }
  const Buffer& nulls() const { return nulls_; }
  Buffer& values() { return values_; }
  const Buffer& values() const { return values_; }
  Buffer& spans() { return spans_; }
  const Buffer& spans() const { return spans_; }
  Buffer& heap() { return heap_; }
  const Buffer& heap() const { return heap_; }
  void SetSlotCountRaw(uint32_t count) { slot_count_ = count; }

  static size_t BitmapBytes(uint64_t slots) { return ((slots + 63) / 64) * 8; }

 private:
  void GrowOne();
  void SetNull(uint32_t slot, bool null);

  FieldDef def_;
  uint32_t width_;
  uint32_t slot_count_ = 0;
  Buffer nulls_;
  Buffer values_;
  Buffer spans_;
  Buffer heap_;
};

}  // namespace engine
