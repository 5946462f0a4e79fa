/*
 * Checks values against a field's definition, stores them in the field's slots and reads them
 * back. Check and FirstRefused pick the rule by the field's type; Set, Append and AppendMany check
 * nothing themselves, so a check has to come first. Fixed-width values lie in values_, strings
 * keep a packed reference there and their bytes in heap_, and memos and blobs keep spans_ into
 * heap_. Get and GetMany look at the null bitmap before the slot, and the byte views they give out
 * point into heap_, so they may go stale when the heap next grows.
 */
#include "column.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "unaligned.h"
#include "value_meaning.h"

namespace engine {
namespace {

std::string Quoted(const FieldDef& def) { return "Field '" + def.name + "'"; }

// An auto-increment field takes a null even when it is required, since Dataset fills in a number
// after the check.
Status CheckNull(const FieldDef& def) {
  if ((def.flags & CDS_FIELD_REQUIRED) && def.type != CDS_FT_AUTOINC) {
    return Status::Constraint(Quoted(def) + " must have a value");
  }
  return Status::OK();
}

// The value's kind is the field's, or an integer for a field of doubles.
Status CheckKind(const FieldDef& def, const cds_value& value) {
  const cds_value_kind want = KindOf(def.type);
  // An integer for a field of doubles passes here and StoreFixed converts it; a double for an
  // integer field is refused, even a whole one such as 3.0.
  if (value.kind == want || (want == CDS_VK_DOUBLE && value.kind == CDS_VK_INT)) {
    return Status::OK();
  }
  return Status::InvalidArgument(Quoted(def) + " of type " + std::string(TypeName(def.type)) +
                                 " cannot take a value of kind " + std::to_string(value.kind));
}

Status OutOfRange(const FieldDef& def, const std::string& value, const std::string& range) {
  return Status::Constraint(Quoted(def) + " value " + value + " is out of range (" + range + ")");
}

struct IntegerRange {
  int64_t lo = INT64_MIN;
  int64_t hi = INT64_MAX;
};

// These bounds let StoreFixed narrow an int64_t with a plain cast: 40000 is refused for
// CDS_FT_INT16, whose top is 32767, but fits CDS_FT_UINT16. Types without a case keep the full
// 64-bit range, which is exact for CDS_FT_INT64 and not looked at for fields of doubles or bytes.
IntegerRange RangeOf(cds_field_type type) {
  int64_t lo = INT64_MIN;
  int64_t hi = INT64_MAX;
  switch (type) {
    case CDS_FT_INT16:
      lo = INT16_MIN, hi = INT16_MAX;
      break;
    case CDS_FT_UINT16:
      lo = 0, hi = UINT16_MAX;
      break;
    case CDS_FT_INT32:
    case CDS_FT_AUTOINC:
      lo = INT32_MIN, hi = INT32_MAX;
      break;
    case CDS_FT_BOOLEAN:
      lo = 0, hi = 1;
      break;
    case CDS_FT_DATE:
      lo = kMinDay, hi = kMaxDay;
      break;
    case CDS_FT_TIME:
      lo = 0, hi = kMillisecondsPerDay - 1;
      break;
    default:
      break;
  }
  return {lo, hi};
}

Status CheckInteger(const FieldDef& def, int64_t value) {
  const auto [lo, hi] = RangeOf(def.type);
  if (value >= lo && value <= hi) return Status::OK();
  return OutOfRange(def, std::to_string(value), std::to_string(lo) + " to " + std::to_string(hi));
}

// The readers refuse these values (value_meaning.h), so the setters refuse
// them too, with the readers' words: what is accepted always loads again.
Status CheckDateTime(const FieldDef& def, double value) {
  if (def.type != CDS_FT_DATETIME || IsDateTime(value)) return Status::OK();
  return Status::Constraint(Quoted(def) + " value: " + NotADateTime(value));
}

Status CheckUtf16(const FieldDef& def, const cds_value& value) {
  const int64_t unit =
      UnpairedSurrogate(static_cast<const uint8_t*>(value.u.bytes.data), value.u.bytes.size / 2);
  if (unit < 0) return Status::OK();
  return Status::Constraint(Quoted(def) + " value: " + UnpairedAt(unit));
}

Status CheckWideString(const FieldDef& def, const cds_value& value) {
  const size_t size = value.u.bytes.size;
  if (size % 2 != 0) {
    return Status::InvalidArgument(Quoted(def) + " value has an odd number of bytes");
  }
  // The field's size counts UTF-16 units, not bytes: ten bytes are five units and are refused by a
  // field of size 4. A character made of a surrogate pair uses up two.
  if (size / 2 > def.size) {
    return Status::Constraint(Quoted(def) + " value of " + std::to_string(size / 2) +
                              " characters is longer than its size " + std::to_string(def.size));
  }
  return CheckUtf16(def, value);
}

Status CheckBytes(const FieldDef& def, const cds_value& value) {
  // An empty value may come with a null pointer; only a null pointer with a size above zero is
  // refused.
  if (value.u.bytes.size != 0 && value.u.bytes.data == nullptr) {
    return Status::InvalidArgument(Quoted(def) + " value has no bytes");
  }
  if (def.type == CDS_FT_WIDESTRING) return CheckWideString(def, value);
  if (def.type == CDS_FT_STRING && value.u.bytes.size > def.size) {
    return Status::Constraint(Quoted(def) + " value of " + std::to_string(value.u.bytes.size) +
                              " bytes is longer than its size " + std::to_string(def.size));
  }
  return Status::OK();
}

// Writes a fixed-width value into its zeroed slot `p`.
void StoreFixed(uint8_t* p, const FieldDef& def, const cds_value& value) {
  switch (def.type) {
    case CDS_FT_INT16:
      Store(p, static_cast<int16_t>(value.u.i));
      break;
    case CDS_FT_UINT16:
      Store(p, static_cast<uint16_t>(value.u.i));
      break;
    case CDS_FT_INT32:
    case CDS_FT_AUTOINC:
    case CDS_FT_DATE:
    case CDS_FT_TIME:
      Store(p, static_cast<int32_t>(value.u.i));
      break;
    case CDS_FT_INT64:
      Store(p, value.u.i);
      break;
    case CDS_FT_BOOLEAN:
      *p = value.u.i != 0;
      break;
    case CDS_FT_FLOAT:
    case CDS_FT_CURRENCY:
    case CDS_FT_DATETIME:
      // The value keeps an integer in u.i, so it is converted. Beyond 2^53 it may round:
      // 9007199254740993 is stored as 9007199254740992.
      Store(p, value.kind == CDS_VK_INT ? static_cast<double>(value.u.i) : value.u.d);
      break;
    case CDS_FT_STRING:
    case CDS_FT_WIDESTRING:
    case CDS_FT_MEMO:
    case CDS_FT_BLOB:
      break;
  }
}

}  // namespace

// width_ is worked out from def_, not from the parameter, which has been moved from by then; this
// needs def_ to be declared before width_. Strings get an eight-byte slot whatever the field's
// size, to hold one text_ref word.
Column::Column(FieldDef def)
    : def_(std::move(def)),
      width_(IsSizedString(def_.type) ? sizeof(uint64_t) : SlotWidth(def_.type, def_.size)) {}

// Looks at whole words, so one test covers 64 slots. The unused bits past slot_count_ in the last
// word have to be zero, or they would count as nulls.
bool Column::HasNulls() const {
  const uint64_t* words = nulls_.as<uint64_t>();
  size_t count = BitmapBytes(slot_count_) / 8;
  for (size_t i = 0; i < count; ++i) {
    if (words[i] != 0) return true;
  }
  return false;
}

// The view is not a copy, and anything that appends to the heap may move the bytes. Offsets count
// from the start of the heap, so stored spans and references stay right when it moves.
std::string_view Column::BytesAt(uint32_t slot) const {
  if (IsVariable(def_.type)) {
    const Span& span = spans_.as<Span>()[slot];
    return {reinterpret_cast<const char*>(heap_.data()) + span.offset, span.size};
  }
  const uint64_t ref = TextRefAt(slot);
  return {reinterpret_cast<const char*>(heap_.data()) + text_ref::Offset(ref),
          text_ref::Bytes(ref)};
}

namespace {

// Fills out[i] from each slot with `fill` (a non-null value) or as a null.
template <typename Fill>
void FillEach(const Column& column, const uint32_t* slots, size_t count, cds_value* out,
              Fill fill) {
  for (size_t i = 0; i < count; ++i) {
    if (column.IsNull(slots[i])) {
      out[i] = cds_value{};
      out[i].kind = CDS_VK_NULL;
    } else {
      fill(slots[i], out[i]);
    }
  }
}

// T has to be the type StoreFixed wrote, so that width and sign match before widening: the bytes
// FF FF give -1 as int16_t and 65535 as uint16_t.
template <typename T>
void FillInts(const Column& column, const uint32_t* slots, size_t count, cds_value* out) {
  FillEach(column, slots, count, out, [&](uint32_t slot, cds_value& v) {
    v.kind = CDS_VK_INT;
    v.u.i = Load<T>(column.SlotAt(slot));
  });
}

}  // namespace

void Column::GetMany(const uint32_t* slots, size_t count, cds_value* out) const {
  switch (def_.type) {
    case CDS_FT_INT16:
      return FillInts<int16_t>(*this, slots, count, out);
    case CDS_FT_UINT16:
      return FillInts<uint16_t>(*this, slots, count, out);
    case CDS_FT_INT32:
    case CDS_FT_AUTOINC:
    case CDS_FT_DATE:
    case CDS_FT_TIME:
      return FillInts<int32_t>(*this, slots, count, out);
    case CDS_FT_INT64:
      return FillInts<int64_t>(*this, slots, count, out);
    case CDS_FT_BOOLEAN:
      return FillInts<uint8_t>(*this, slots, count, out);
    case CDS_FT_FLOAT:
    case CDS_FT_CURRENCY:
    case CDS_FT_DATETIME:
      return FillEach(*this, slots, count, out, [&](uint32_t slot, cds_value& v) {
        v.kind = CDS_VK_DOUBLE;
        v.u.d = Load<double>(SlotAt(slot));
      });
    case CDS_FT_STRING:
    case CDS_FT_WIDESTRING:
    case CDS_FT_MEMO:
    case CDS_FT_BLOB:
      return FillEach(*this, slots, count, out, [&](uint32_t slot, cds_value& v) {
        const std::string_view bytes = BytesAt(slot);
        v.kind = CDS_VK_BYTES;
        v.u.bytes.data = bytes.data();
        v.u.bytes.size = bytes.size();
      });
  }
  for (size_t i = 0; i < count; ++i) out[i] = Get(slots[i]);  // a type added later
}

cds_value Column::Get(uint32_t slot) const {
  cds_value v{};
  if (IsNull(slot)) {
    v.kind = CDS_VK_NULL;
    return v;
  }
  const uint8_t* p = IsVariable(def_.type) ? nullptr : SlotAt(slot);
  v.kind = KindOf(def_.type);
  switch (def_.type) {
    case CDS_FT_INT16:
      v.u.i = Load<int16_t>(p);
      break;
    case CDS_FT_UINT16:
      v.u.i = Load<uint16_t>(p);
      break;
    case CDS_FT_INT32:
    case CDS_FT_AUTOINC:
    case CDS_FT_DATE:
    case CDS_FT_TIME:
      v.u.i = Load<int32_t>(p);
      break;
    case CDS_FT_INT64:
      v.u.i = Load<int64_t>(p);
      break;
    case CDS_FT_BOOLEAN:
      v.u.i = *p;
      break;
    case CDS_FT_FLOAT:
    case CDS_FT_CURRENCY:
    case CDS_FT_DATETIME:
      v.u.d = Load<double>(p);
      break;
    case CDS_FT_STRING:
    case CDS_FT_WIDESTRING:
    case CDS_FT_MEMO:
    case CDS_FT_BLOB: {
      std::string_view bytes = BytesAt(slot);
      v.u.bytes.data = bytes.data();
      v.u.bytes.size = bytes.size();
      break;
    }
  }
  return v;
}

Status Column::Check(const cds_value& value) const {
  if (value.kind == CDS_VK_NULL) return CheckNull(def_);
  CDS_RETURN_IF_ERROR(CheckKind(def_, value));
  switch (KindOf(def_.type)) {
    case CDS_VK_INT:
      return CheckInteger(def_, value.u.i);
    case CDS_VK_DOUBLE:
      return CheckDateTime(def_, value.u.d);
    case CDS_VK_BYTES:
      return CheckBytes(def_, value);
    case CDS_VK_NULL:
      break;
  }
  return Status::OK();
}

// Works out the field's rule once and tests each value inline. A value the inline test does not
// take is not yet refused, as Check has the last word; the inline test must therefore take nothing
// that Check would refuse. *refusal is written only when an index below count is returned.
size_t Column::FirstRefused(const cds_value* values, size_t stride, size_t count,
                            Status* refusal) const {
  // The values Check surely takes are told apart here without a call for
  // each; any other goes to Check, which gives the refusal its text.
  const cds_value_kind want = KindOf(def_.type);
  const bool nullTaken = CheckNull(def_).ok();
  const IntegerRange range = RangeOf(def_.type);
  const bool dateTimes = def_.type == CDS_FT_DATETIME;
  const bool bytesSized = def_.type == CDS_FT_STRING;
  // Wide strings are left to Check every time, because their units have to be scanned for unpaired
  // surrogates.
  const bool bytesPlain = def_.type != CDS_FT_WIDESTRING;
  for (size_t i = 0; i < count; ++i) {
    const cds_value& v = values[i * stride];
    bool taken = false;
    if (v.kind == CDS_VK_NULL) {
      taken = nullTaken;
    } else if (v.kind == want) {
      switch (want) {
        case CDS_VK_INT:
          taken = v.u.i >= range.lo && v.u.i <= range.hi;
          break;
        case CDS_VK_DOUBLE:
          taken = !dateTimes || IsDateTime(v.u.d);
          break;
        case CDS_VK_BYTES:
          taken = bytesPlain && (v.u.bytes.size == 0 || v.u.bytes.data != nullptr) &&
                  (!bytesSized || v.u.bytes.size <= def_.size);
          break;
        case CDS_VK_NULL:
          break;
      }
    }
    if (taken) continue;
    Status status = Check(v);
    // An integer for a field of doubles is one value that gets here: its kind differs from want,
    // yet Check can take it.
    if (status.ok()) continue;
    *refusal = std::move(status);
    return i;
  }
  return count;
}

// Reads u.bytes.size of each non-null value in columns that use the heap, so the values must have
// passed Check.
void Column::ReserveFor(const cds_value* values, size_t stride, size_t count) {
  const uint64_t slots = uint64_t{slot_count_} + count;
  nulls_.ReserveGrowing(std::max<size_t>(nulls_.size(), BitmapBytes(slots)));
  if (IsVariable(def_.type)) {
    spans_.ReserveGrowing(spans_.size() + count * sizeof(Span));
  } else {
    values_.ReserveGrowing(values_.size() + count * width_);
  }
  if (!IsVariable(def_.type) && !IsSizedString(def_.type)) return;
  size_t bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    const cds_value& v = values[i * stride];
    if (v.kind != CDS_VK_NULL) bytes += v.u.bytes.size;
  }
  heap_.ReserveGrowing(heap_.size() + bytes);
}

void Column::AppendMany(const cds_value* values, size_t stride, size_t count) {
  // As `count` calls of Append: the bitmap grows to the slots' words, the
  // slots or spans by one each, then each value is set in its slot.
  const uint32_t first = slot_count_;
  const size_t bitmap = BitmapBytes(uint64_t{first} + count);
  if (bitmap > nulls_.size()) nulls_.AppendZeros(bitmap - nulls_.size());
  if (IsVariable(def_.type)) {
    // The new spans need no first value: the loop below has Set write each one whole, and the same
    // goes for the slots of values_.
    spans_.Resize(spans_.size() + count * sizeof(Span));
  } else {
    values_.Resize(values_.size() + count * width_);
  }
  slot_count_ = first + static_cast<uint32_t>(count);
  for (size_t i = 0; i < count; ++i) Set(first + static_cast<uint32_t>(i), values[i * stride]);
}

uint64_t Column::SlotStorage(uint64_t slots) const {
  return BitmapBytes(slots) + slots * (IsVariable(def_.type) ? sizeof(Span) : width_);
}

void Column::ReserveSlots(uint32_t slots) {
  nulls_.Reserve(BitmapBytes(slots));
  if (IsVariable(def_.type)) {
    spans_.Reserve(size_t{slots} * sizeof(Span));
  } else {
    values_.Reserve(size_t{slots} * width_);
  }
}

void Column::GrowOne() {
  uint32_t slot = slot_count_;
  // A new word is needed at each multiple of 64: slot 64 asks for 16 bytes while the bitmap has 8.
  if (BitmapBytes(uint64_t{slot} + 1) > nulls_.size()) {
    nulls_.AppendZeros(8);
  }
  if (IsVariable(def_.type)) {
    spans_.Resize(spans_.size() + sizeof(Span));
    spans_.as<Span>()[slot] = Span{heap_.size(), 0};
  } else {
    values_.AppendZeros(width_);
  }
  slot_count_ = slot + 1;
}

// Slot 70 is bit 6 of word 1, as 70 >> 6 is 1 and 70 & 63 is 6.
void Column::SetNull(uint32_t slot, bool null) {
  uint64_t& word = nulls_.as<uint64_t>()[slot >> 6];
  uint64_t bit = uint64_t{1} << (slot & 63);
  word = null ? (word | bit) : (word & ~bit);
}

void Column::Append(const cds_value& value) {
  GrowOne();
  Set(slot_count_ - 1, value);
}

void Column::Set(uint32_t slot, const cds_value& value) {
  const bool null = value.kind == CDS_VK_NULL;
  SetNull(slot, null);
  if (IsVariable(def_.type)) {
    Span span{heap_.size(), 0};
    if (!null && value.u.bytes.size != 0) {
      heap_.Append(value.u.bytes.data, value.u.bytes.size);
      span.size = value.u.bytes.size;
    }
    spans_.as<Span>()[slot] = span;
    return;
  }
  uint8_t* p = values_.data() + size_t{slot} * width_;
  if (IsSizedString(def_.type)) {
    const size_t bytes = null ? 0 : value.u.bytes.size;
    // Null and empty strings both store the word 0; the bitmap alone tells them apart. Otherwise
    // the word joins offset and length: offset 100 with 5 bytes is 100 << 16 | 5, or 6553605. A
    // length above 65535 would spill into the offset bits.
    const uint64_t offset = bytes == 0 ? 0 : heap_.size();
    if (bytes != 0) heap_.Append(value.u.bytes.data, bytes);
    Store(p, text_ref::Make(offset, bytes));
    return;
  }
  // Zeroes the old value first, so a null leaves nothing of it in the slot.
  std::memset(p, 0, width_);
  if (!null) StoreFixed(p, def_, value);
}

void Column::AppendCopyOf(uint32_t slot) {
  GrowOne();
  uint32_t copy = slot_count_ - 1;
  SetNull(copy, IsNull(slot));
  if (IsVariable(def_.type)) {
    // The span may point into the heap we append to: take it by value.
    Span span = spans_.as<Span>()[slot];
    spans_.as<Span>()[copy] = span;  // heap bytes are never rewritten, so sharing is safe
  } else {
    // For a string this copies the reference word alone, and both slots then read the same heap
    // bytes. A later Set on either one appends new bytes and leaves the other's as they were.
    std::memcpy(values_.data() + size_t{copy} * width_, SlotAt(slot), width_);
  }
}

}  // namespace engine
