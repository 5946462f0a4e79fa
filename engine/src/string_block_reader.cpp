#include "string_block_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "binary_read_util.h"
#include "crc32c.h"
#include "packet_format.h"
#include "slot_checks.h"

namespace engine {
namespace {

using binary_read::AllZero;
using binary_read::FieldWhere;
using binary_read::Num;
using format::AlignUp;
using format::kStringLengthSize;

constexpr uint64_t kPiece = 64 * 1024;

unsigned UnitShift(cds_field_type type) { return type == CDS_FT_WIDESTRING ? 1 : 0; }

// The word mask that keeps a word's first n bytes, by n: a table, so that
// filling a slot takes no branch on the value's length.
constexpr uint64_t kKeep[9] = {0,
                               0xFF,
                               0xFFFF,
                               0xFFFFFF,
                               0xFFFFFFFF,
                               0xFFFFFFFFFF,
                               0xFFFFFFFFFFFF,
                               0xFFFFFFFFFFFFFF,
                               0xFFFFFFFFFFFFFFFF};

// Puts string values into their slots. Short slots are filled a word at a
// time, the value's bytes then zeros: a slot's last word may reach into the
// next slot, which is written after it, so nothing of it remains.
struct Scatter {
  const uint8_t* lengths;
  const uint8_t* heap;
  uint8_t* values;
  uint32_t width;
  unsigned shift;

  uint16_t LengthOf(uint64_t row) const {
    return Load<uint16_t>(lengths + row * kStringLengthSize);
  }

  // Rows [first, first + count) from heap offset `at`, by words while a
  // value's words lie within the `room` bytes of the section from the
  // heap's start; returns the heap offset reached.
  uint64_t Rows(uint64_t first, uint64_t count, uint64_t at, uint64_t room) const {
    const uint64_t words = (width - kStringLengthSize + 7) / 8;
    if (room < words * 8) return Exact(first, count, at);
    const uint64_t limit = room - words * 8;
    switch (words) {
      case 1:
        return ByWords<1>(first, count, at, limit);
      case 2:
        return ByWords<2>(first, count, at, limit);
      case 3:
        return ByWords<3>(first, count, at, limit);
      case 4:
        return ByWords<4>(first, count, at, limit);
      case 5:
        return ByWords<5>(first, count, at, limit);
      case 6:
        return ByWords<6>(first, count, at, limit);
      case 7:
        return ByWords<7>(first, count, at, limit);
      case 8:
        return ByWords<8>(first, count, at, limit);
      default:
        return Exact(first, count, at);
    }
  }

  template <size_t kWords>
  uint64_t ByWords(uint64_t first, uint64_t count, uint64_t at, uint64_t limit) const {
    uint64_t r = first;
    for (; r < first + count && at <= limit; ++r) {
      const uint16_t length = LengthOf(r);
      const size_t bytes = size_t{length} << shift;
      uint8_t* slot = values + r * width;
      for (size_t k = 0; k < kWords; ++k) {
        const int64_t left = std::clamp<int64_t>(static_cast<int64_t>(bytes - 8 * k), 0, 8);
        Store<uint64_t>(slot + kStringLengthSize + 8 * k,
                        Load<uint64_t>(heap + at + 8 * k) & kKeep[left]);
      }
      Store<uint16_t>(slot, length);
      at += bytes;
    }
    return Exact(r, first + count - r, at);
  }

  uint64_t Exact(uint64_t first, uint64_t count, uint64_t at) const {
    const size_t payload = width - kStringLengthSize;
    for (uint64_t r = first; r < first + count; ++r) {
      const uint16_t length = LengthOf(r);
      const size_t bytes = size_t{length} << shift;
      uint8_t* slot = values + r * width;
      Store<uint16_t>(slot, length);
      std::memcpy(slot + kStringLengthSize, heap + at, bytes);
      std::memset(slot + kStringLengthSize + bytes, 0, payload - bytes);
      at += bytes;
    }
    return at;
  }
};

class StringBlockReader {
 public:
  StringBlockReader(const uint8_t* p, size_t f, uint32_t rows, uint64_t end, Column& column,
                    uint32_t crc)
      : p_(p), f_(f), rows_(rows), end_(end), column_(column), crc_(crc) {}

  uint32_t crc() const { return crc_; }

  Status Read(uint64_t* pos) {
    const FieldDef& def = column_.def();
    const uint64_t table = uint64_t{rows_} * kStringLengthSize;
    const uint64_t padded = AlignUp(table);
    if (padded > end_ - *pos) {
      return Status::Corruption(FieldWhere(def, f_) + " lengths of " + Num(padded) +
                                " bytes at offset " + Num(*pos) +
                                " runs past the end of the records section");
    }
    const uint8_t* lengths = p_ + *pos;
    uint64_t units = 0;
    CDS_RETURN_IF_ERROR(SumLengths(lengths, &units));
    if (!AllZero(lengths + table, padded - table)) {
      return Status::Corruption(FieldWhere(def, f_) + " lengths at offset " + Num(*pos) +
                                " have damaged padding");
    }
    crc_ = Crc32c(crc_, lengths + table, padded - table);
    *pos += padded;
    const uint64_t heap = units << UnitShift(def.type);
    if (heap > end_ - *pos) {
      return Status::Corruption(FieldWhere(def, f_) + " values of " + Num(heap) +
                                " bytes run past the end of the records section");
    }
    column_.values().ResizeExact(uint64_t{rows_} * column_.width());
    CDS_RETURN_IF_ERROR(ScatterValues(lengths, *pos));
    *pos += heap;
    return Status::OK();
  }

 private:
  // Adds up the lengths a piece at a time, checksumming each piece and
  // checking that no length exceeds the size and that a null's is 0.
  Status SumLengths(const uint8_t* lengths, uint64_t* units) {
    const uint32_t size = column_.def().size;
    constexpr uint64_t kStep = kPiece / kStringLengthSize;
    uint64_t sum = 0;
    for (uint64_t first = 0; first < rows_; first += kStep) {
      const uint64_t count = std::min<uint64_t>(kStep, rows_ - first);
      const uint8_t* piece = lengths + first * kStringLengthSize;
      uint32_t longest = 0;
      uint32_t of_nulls = 0;
      for (uint64_t i = 0; i < count; ++i) {
        const uint32_t length = Load<uint16_t>(piece + i * kStringLengthSize);
        sum += length;
        longest = std::max(longest, length);
        of_nulls |= length & (0u - column_.IsNull(static_cast<uint32_t>(first + i)));
      }
      crc_ = Crc32c(crc_, piece, count * kStringLengthSize);
      if (longest > size || of_nulls != 0) return BadLength(lengths, first, count);
    }
    *units = sum;
    return Status::OK();
  }

  // The refusal for the first wrong length among rows [first, first + count).
  Status BadLength(const uint8_t* lengths, uint64_t first, uint64_t count) const {
    const FieldDef& def = column_.def();
    for (uint64_t r = first; r < first + count; ++r) {
      const uint16_t length = Load<uint16_t>(lengths + r * kStringLengthSize);
      const std::string where = FieldWhere(def, f_) + " row " + Num(r + 1) + ": ";
      if (length > def.size) {
        return Status::Corruption(where + "string length " + Num(length) + " exceeds the size " +
                                  Num(def.size));
      }
      if (length != 0 && column_.IsNull(static_cast<uint32_t>(r)))
        return Status::Corruption(where + "a null value has length " + Num(length));
    }
    return Status::Corruption(FieldWhere(def, f_) + " has a wrong string length");
  }

  // Puts each value from the heap at `heap_pos` into its slot a piece of
  // slots at a time; each piece's heap bytes are checksummed, and its wide
  // strings checked, while in cache.
  Status ScatterValues(const uint8_t* lengths, uint64_t heap_pos) {
    const uint32_t width = column_.width();
    const uint8_t* heap = p_ + heap_pos;
    const uint64_t room = end_ - heap_pos;  // the section from the heap's start
    const uint64_t step = std::max<uint64_t>(1, kPiece / width);
    const Scatter scatter{lengths, heap, column_.values().data(), width, UnitShift(column_.type())};
    // Rows below this one have their words inside the column: the spill of
    // the last ones would pass its end.
    const uint64_t storage = uint64_t{rows_} * width;
    const uint64_t reach = kStringLengthSize + (width - kStringLengthSize + 7) / 8 * 8;
    const uint64_t word_rows = storage >= reach ? (storage - reach) / width + 1 : 0;
    uint64_t at = 0;
    for (uint64_t first = 0; first < rows_; first += step) {
      const uint64_t count = std::min(step, rows_ - first);
      const uint64_t by_words = std::min(count, word_rows > first ? word_rows - first : 0);
      const uint64_t piece_start = at;
      at = scatter.Rows(first, by_words, at, room);
      at = scatter.Exact(first + by_words, count - by_words, at);
      crc_ = Crc32c(crc_, heap + piece_start, at - piece_start);
      if (column_.type() == CDS_FT_WIDESTRING) {
        CDS_RETURN_IF_ERROR(CheckSlots(column_, f_, scatter.values + first * width, first, count));
      }
    }
    return Status::OK();
  }

  const uint8_t* p_;
  size_t f_;
  uint32_t rows_;
  uint64_t end_;
  Column& column_;
  uint32_t crc_;
};

}  // namespace

Status ReadStringBlock(const uint8_t* packet, size_t f, uint32_t rows, uint64_t end, Column& column,
                       uint64_t* pos, uint32_t* crc) {
  StringBlockReader reader(packet, f, rows, end, column, *crc);
  CDS_RETURN_IF_ERROR(reader.Read(pos));
  *crc = reader.crc();
  return Status::OK();
}

}  // namespace engine
