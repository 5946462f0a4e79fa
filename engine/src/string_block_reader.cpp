#include "string_block_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "binary_read_util.h"
#include "crc32c.h"
#include "field_types.h"
#include "packet_format.h"
#include "value_meaning.h"

namespace engine {
namespace {

using binary_read::AllZero;
using binary_read::FieldWhere;
using binary_read::Num;
using format::AlignUp;
using format::kStringLengthSize;

constexpr uint64_t kPiece = 64 * 1024;
// Rows taken together: their references are made, their bytes copied and
// checksummed, and their wide strings checked while in cache.
constexpr uint32_t kRowsPerPiece = 4096;

class StringBlockReader {
 public:
  StringBlockReader(const uint8_t* packet, size_t field_index, uint32_t rows, uint64_t end,
                    Column& column, uint32_t crc)
      : p_(packet), field_index_(field_index), rows_(rows), end_(end), column_(column), crc_(crc) {}

  uint32_t crc() const { return crc_; }

  Status Read(uint64_t* pos) {
    const FieldDef& def = column_.def();
    const uint64_t table = uint64_t{rows_} * kStringLengthSize;
    const uint64_t padded = AlignUp(table);
    if (padded > end_ - *pos) {
      return Status::Corruption(FieldWhere(def, field_index_) + " lengths of " + Num(padded) +
                                " bytes at offset " + Num(*pos) +
                                " runs past the end of the records section");
    }
    const uint8_t* lengths = p_ + *pos;
    uint64_t units = 0;
    CDS_RETURN_IF_ERROR(SumLengths(lengths, &units));
    if (!AllZero(lengths + table, padded - table)) {
      return Status::Corruption(FieldWhere(def, field_index_) + " lengths at offset " + Num(*pos) +
                                " have damaged padding");
    }
    crc_ = Crc32c(crc_, lengths + table, padded - table);
    *pos += padded;
    const uint64_t heap = units << StringUnitShift(def.type);
    if (heap > end_ - *pos) {
      return Status::Corruption(FieldWhere(def, field_index_) + " values of " + Num(heap) +
                                " bytes run past the end of the records section");
    }
    column_.values().ResizeExact(uint64_t{rows_} * sizeof(uint64_t));
    column_.heap().ResizeExact(heap);
    CDS_RETURN_IF_ERROR(TakeValues(lengths, p_ + *pos));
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
      const std::string where = FieldWhere(def, field_index_) + " row " + Num(r + 1) + ": ";
      if (length > def.size) {
        return Status::Corruption(where + "string length " + Num(length) + " exceeds the size " +
                                  Num(def.size));
      }
      if (length != 0 && column_.IsNull(static_cast<uint32_t>(r)))
        return Status::Corruption(where + "a null value has length " + Num(length));
    }
    return Status::Corruption(FieldWhere(def, field_index_) + " has a wrong string length");
  }

  // The heap is the column's heap as it stands: each row gets a reference
  // to its bytes, and the bytes are copied a piece of rows at a time.
  Status TakeValues(const uint8_t* lengths, const uint8_t* heap) {
    const unsigned shift = StringUnitShift(column_.type());
    uint8_t* refs = column_.values().data();
    uint8_t* into = column_.heap().data();
    uint64_t at = 0;
    for (uint32_t first = 0; first < rows_; first += kRowsPerPiece) {
      const uint32_t last = first + std::min(kRowsPerPiece, rows_ - first);
      const uint64_t start = at;
      for (uint32_t r = first; r < last; ++r) {
        const uint64_t bytes = uint64_t{Load<uint16_t>(lengths + uint64_t{r} * kStringLengthSize)}
                               << shift;
        Store<uint64_t>(refs + uint64_t{r} * sizeof(uint64_t),
                        text_ref::Make(bytes == 0 ? 0 : at, bytes));
        at += bytes;
      }
      if (at != start) {
        std::memcpy(into + start, heap + start, at - start);
        crc_ = Crc32c(crc_, into + start, at - start);
      }
      if (shift != 0) CDS_RETURN_IF_ERROR(CheckWide(first, last));
    }
    return Status::OK();
  }

  // Wide strings are UTF-16: a surrogate must have its partner.
  Status CheckWide(uint32_t first, uint32_t last) const {
    for (uint32_t r = first; r < last; ++r) {
      const std::string_view text = column_.BytesAt(r);
      const int64_t unpaired =
          UnpairedSurrogate(reinterpret_cast<const uint8_t*>(text.data()), text.size() / 2);
      if (unpaired >= 0) {
        return Status::Corruption(FieldWhere(column_.def(), field_index_) + " row " +
                                  Num(uint64_t{r} + 1) + ": " + UnpairedAt(unpaired));
      }
    }
    return Status::OK();
  }

  const uint8_t* p_;
  size_t field_index_;  // the column's place among the fields, for messages
  uint32_t rows_;
  uint64_t end_;
  Column& column_;
  uint32_t crc_;
};

}  // namespace

Status ReadStringBlock(const uint8_t* packet, size_t field_index, uint32_t rows, uint64_t end,
                       Column& column, uint64_t* pos, uint32_t* crc) {
  StringBlockReader reader(packet, field_index, rows, end, column, *crc);
  CDS_RETURN_IF_ERROR(reader.Read(pos));
  *crc = reader.crc();
  return Status::OK();
}

}  // namespace engine
