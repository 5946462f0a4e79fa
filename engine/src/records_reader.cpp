/*
 * Loads the columns one after another from a records section whose position, size and checksum so
 * far the caller supplies. For each column the null bitmap comes first, then the values by the
 * path that suits the type and packet version, then zero padding up to the next aligned offset.
 * One running checksum follows the read position through all of this, so every path must leave
 * both at the end of the bytes it took. Large blocks are split into stretches of rows whose
 * checksums are joined in row order. The first error ends the read, and the caller's checksum is
 * updated only on success.
 */
#include "records_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "binary_read_util.h"
#include "crc32c.h"
#include "field_types.h"
#include "packet_format.h"
#include "slot_checks.h"
#include "stretched_pass.h"
#include "string_block_reader.h"
#include "value_meaning.h"

namespace engine {
namespace {

using binary_read::AllZero;
using binary_read::FieldWhere;
using binary_read::Load;
using binary_read::Num;
using format::AlignUp;

// Rows of a heap's offsets checked and checksummed at a time.
constexpr uint64_t kOffsetsPiece = 8192;

// Reads one section, once. Between steps `crc_` covers every packet byte before `crc_pos_`; a path
// that consumes bytes must move both, or later bytes are checksummed twice or left out.
class RecordsReader {
 public:
  RecordsReader(const uint8_t* p, uint64_t offset, uint64_t size, uint32_t rows, uint16_t version,
                Dataset* data, uint32_t crc, unsigned threads)
      : p_(p),
        offset_(offset),
        size_(size),
        rows_(rows),
        version_(version),
        field_count_(data->field_count()),
        data_(data),
        crc_pos_(offset),
        crc_(crc),
        threads_(threads) {}

  // Covers the whole section only after Read has returned OK; after a failure it may stop partway.
  uint32_t crc() const { return crc_; }

  Status Read() {
    uint64_t pos = offset_;
    const uint64_t end = offset_ + size_;
    const uint64_t bitmap = Column::BitmapBytes(rows_);
    for (size_t f = 0; f < field_count_; ++f) {
      Column& column = data_->column(f);
      const FieldDef& def = column.def();
      const uint64_t block_start = pos;
      // `pos` never exceeds `end`, so comparing with what is left cannot wrap, whereas `pos +
      // bitmap` could. The later size checks take the same form.
      if (bitmap > end - pos) return RunsPast(f, "null bitmap", bitmap, pos);
      column.nulls().ResizeExact(bitmap);
      CDS_RETURN_IF_ERROR(CopyBytes(pos, column.nulls().data(), bitmap));
      // Only a partly used last word can hold stray bits. With 70 rows, word 1 is shifted right by
      // 6 and the rest must be 0. With a multiple of 64 there is no such word, and the index would
      // lie past the last word in use.
      if (rows_ % 64 != 0 && (column.nulls().as<uint64_t>()[rows_ / 64] >> (rows_ % 64)) != 0) {
        return Status::Corruption(FieldWhere(def, f) +
                                  " null bitmap has bits set past the last row");
      }
      pos += bitmap;
      column.SetSlotCountRaw(rows_);
      // The layout follows the type first: offsets and a heap for variable types, and only sized
      // strings depend on the packet version. The bitmap is already loaded, as the value checks
      // below ask which rows are null.
      if (IsVariable(def.type)) {
        CDS_RETURN_IF_ERROR(ReadHeap(column, f, &pos, end));
      } else if (IsSizedString(def.type) && version_ != format::kSlotStringsVersion) {
        CDS_RETURN_IF_ERROR(ReadStringBlock(p_, f, rows_, end, column, &pos, &crc_, threads_));
        // ReadStringBlock extends `crc_` itself but knows nothing of `crc_pos_`; without this line
        // the padding step would checksum the whole block again.
        crc_pos_ = pos;
      } else if (IsSizedString(def.type)) {
        CDS_RETURN_IF_ERROR(ReadStringSlots(column, f, &pos, end));
      } else {
        CDS_RETURN_IF_ERROR(ReadSlots(column, f, &pos, end));
      }
      const uint64_t padded = AlignUp(pos);
      // The bound is tested first, so AllZero never reads beyond the section.
      if (padded > end || !AllZero(p_ + pos, padded - pos)) {
        return Status::Corruption(FieldWhere(def, f) + " block at offset " + Num(block_start) +
                                  " has damaged padding");
      }
      ChecksumUpTo(padded);
      pos = padded;
    }
    // The columns must fill the section exactly; a surplus means its size and the field list
    // disagree.
    if (pos != end) {
      return Status::Corruption("records section has " + Num(end - pos) +
                                " bytes left over after " + Num(field_count_) + " columns");
    }
    return Status::OK();
  }

 private:
  Status RunsPast(size_t f, const std::string& what, uint64_t need, uint64_t pos) const {
    return Status::Corruption(FieldWhere(data_->column(f).def(), f) + " " + what + " of " +
                              Num(need) + " bytes at offset " + Num(pos) +
                              " runs past the end of the records section");
  }

  // Fixed-width slots, as they lie in the column.
  Status ReadSlots(Column& column, size_t f, uint64_t* pos, uint64_t end) {
    // Widened before multiplying, so that a large row count cannot overflow 32 bits.
    const uint64_t bytes = uint64_t{rows_} * column.width();
    if (bytes > end - *pos) return RunsPast(f, "values", bytes, *pos);
    column.values().ResizeExact(bytes);
    CDS_RETURN_IF_ERROR(CopyChecked(*pos, column.values().data(), rows_, column.width(),
                                    [&](const uint8_t* slots, uint64_t first, uint64_t count) {
                                      return CheckSlots(column, f, slots, first, count);
                                    }));
    *pos += bytes;
    return Status::OK();
  }

  // Copies `rows` slots of `width` bytes from the packet at `pos` to `dst`
  // a piece at a time, checksumming and checking each piece while it is in
  // cache; large blocks are shared among the team in stretches of rows.
  // `check` gets the piece's first row and row count; pieces hold whole
  // slots.
  template <typename Check>
  Status CopyChecked(uint64_t pos, uint8_t* dst, uint64_t rows, uint32_t width, Check check) {
    // Slots of 8 bytes go 8192 to a piece, and a slot wider than 64 KiB goes alone. Zero width
    // takes all rows in one step, which avoids dividing by zero.
    const uint64_t step = width == 0 ? rows : std::max<uint64_t>(1, (64 * 1024) / width);
    const unsigned team = StretchTeam(threads_, rows * width);
    CDS_RETURN_IF_ERROR(RunStretched(
        team, rows, step, &crc_,
        [&](unsigned, uint64_t from, uint64_t to, uint32_t* crc, uint64_t* done) -> Status {
          for (uint64_t first = from; first < to; first += step) {
            const uint64_t count = std::min(step, to - first);
            const uint64_t bytes = count * width;
            std::memcpy(dst + first * width, p_ + pos + first * width, bytes);
            *crc = Crc32c(*crc, dst + first * width, bytes);
            // The check sees the copy in the column, after it has been checksummed.
            CDS_RETURN_IF_ERROR(check(dst + first * width, first, count));
          }
          *done = (to - from) * width;
          return Status::OK();
        }));
    crc_pos_ = pos + rows * width;
    return Status::OK();
  }

  // Treats each byte as a row of width 1, so a plain block gets the same splitting and
  // checksumming as slots.
  Status CopyBytes(uint64_t pos, uint8_t* dst, uint64_t bytes) {
    return CopyChecked(pos, dst, bytes, 1,
                       [](const uint8_t*, uint64_t, uint64_t) { return Status::OK(); });
  }

  // Version 1's fixed-width string slots (u16 length, bytes, zeros) into
  // the column's heap and references: one pass checks the lengths and
  // totals the heap, so it is allocated once at its size, a second copies.
  // A null value's slot is not kept; only its length is checked. Large
  // blocks are shared among the team: both passes cut the rows into the same
  // stretches, so each stretch's place in the heap is the total of those
  // before it.
  Status ReadStringSlots(Column& column, size_t f, uint64_t* at, uint64_t end) {
    const FieldDef& def = column.def();
    const uint32_t width = SlotWidth(def.type, def.size);
    const uint64_t pos = *at;
    const uint64_t bytes = uint64_t{rows_} * width;
    if (bytes > end - pos) return RunsPast(f, "values", bytes, pos);
    const unsigned shift = StringUnitShift(def.type);
    const uint8_t* slots = p_ + pos;
    const unsigned team = StretchTeam(threads_, bytes);
    // One total for each member, written only by that member, so the team needs no lock.
    std::vector<uint64_t> heaps(team, 0);
    CDS_RETURN_IF_ERROR(RunStretched(
        team, rows_, 1, &crc_,
        [&](unsigned t, uint64_t from, uint64_t to, uint32_t* crc, uint64_t* done) -> Status {
          uint64_t heap = 0;
          for (uint64_t r = from; r < to; ++r) {
            const uint8_t* slot = slots + r * width;
            const uint16_t length = Load<uint16_t>(slot);
            auto bad = [&](const std::string& what) {
              return Status::Corruption(FieldWhere(def, f) + " row " + Num(r + 1) + ": " + what);
            };
            // Tested before the null check and before the surrogate scan, which relies on `length`
            // to know where to stop.
            if (length > def.size) {
              return bad("string length " + Num(length) + " exceeds the size " + Num(def.size));
            }
            if (column.IsNull(r)) continue;
            if (shift != 0) {
              const int64_t unpaired = UnpairedSurrogate(slot + format::kStringLengthSize, length);
              if (unpaired >= 0) return bad(UnpairedAt(unpaired));
            }
            // Lengths count units, the heap counts bytes: 5 units with a shift of 1 add 10.
            heap += uint64_t{length} << shift;
          }
          heaps[t] = heap;
          *crc = Crc32c(*crc, slots + from * width, (to - from) * width);
          *done = (to - from) * width;
          return Status::OK();
        }));
    crc_pos_ = pos + bytes;
    uint64_t total = 0;
    // Totals of 10, 4 and 6 become starts of 0, 10 and 14, leaving `total` at 20.
    for (uint64_t& stretch : heaps) total += std::exchange(stretch, total);  // now its start
    column.values().ResizeExact(uint64_t{rows_} * sizeof(uint64_t));
    column.heap().ResizeExact(total);
    uint8_t* refs = column.values().data();
    uint8_t* heap = column.heap().data();
    RunTeam(team, [&](unsigned t) {
      uint64_t offset = heaps[t];
      const uint64_t last = AlignedStretchBegin(rows_, team, t + 1, 1);
      for (uint64_t r = AlignedStretchBegin(rows_, team, t, 1); r < last; ++r) {
        const uint8_t* slot = slots + r * width;
        // Must leave out the same rows as the first pass did, or a stretch would write into the
        // next one's part of the heap.
        const uint64_t size = column.IsNull(r) ? 0 : uint64_t{Load<uint16_t>(slot)} << shift;
        if (size != 0) std::memcpy(heap + offset, slot + format::kStringLengthSize, size);
        // Null and empty rows get offset 0 wherever they stand, as in ReadStringBlock, so the
        // reference does not depend on the rows before.
        Store(refs + r * sizeof(uint64_t), text_ref::Make(size == 0 ? 0 : offset, size));
        offset += size;
      }
    });
    *at = pos + bytes;
    return Status::OK();
  }

  // The block is `rows_ + 1` offsets of 8 bytes, then the values they cut up. Offsets 0, 3, 3, 7
  // give three rows of 3, 0 and 4 bytes and a heap of 7.
  Status ReadHeap(Column& column, size_t f, uint64_t* pos, uint64_t end) {
    const FieldDef& def = column.def();
    const uint64_t table = (uint64_t{rows_} + 1) * 8;
    if (table > end - *pos) {
      return Status::Corruption(FieldWhere(def, f) + " offsets of " + Num(table) +
                                " bytes run past the end of the records section");
    }
    const uint8_t* offsets = p_ + *pos;
    if (Load<uint64_t>(offsets) != 0)
      return Status::Corruption(FieldWhere(def, f) + " first offset is not 0");
    // The closing offset is the heap's size. With no rows it is also the first entry, so the heap
    // is empty.
    const uint64_t heap = Load<uint64_t>(offsets + uint64_t{rows_} * 8);
    if (heap > end - *pos - table) {
      return Status::Corruption(FieldWhere(def, f) + " values of " + Num(heap) +
                                " bytes run past the end of the records section");
    }
    column.spans().ResizeExact(uint64_t{rows_} * sizeof(Span));
    Span* spans = column.spans().as<Span>();
    const unsigned team = StretchTeam(threads_, table);
    CDS_RETURN_IF_ERROR(
        RunStretched(team, rows_, kOffsetsPiece, &crc_,
                     [&](unsigned, uint64_t from, uint64_t to, uint32_t* crc, uint64_t* bytes) {
                       return TakeOffsets(def, f, offsets, heap, spans, from, to, crc, bytes);
                     }));
    // It starts no row, so no stretch has checksummed it; it has to be added after the table's
    // rows and before the heap's bytes.
    crc_ = Crc32c(crc_, offsets + uint64_t{rows_} * 8, 8);  // the closing entry
    crc_pos_ = *pos + table;
    *pos += table;
    column.heap().ResizeExact(heap);
    CDS_RETURN_IF_ERROR(CopyBytes(*pos, column.heap().data(), heap));
    *pos += heap;
    return Status::OK();
  }
  // Rows [from, to) of a heap's offsets into spans, a piece at a time,
  // each piece's entries checksummed while in cache. A row's start is its
  // own entry, the previous row's end, so a stretch needs nothing from
  // those before it.
  static Status TakeOffsets(const FieldDef& def, size_t f, const uint8_t* offsets, uint64_t heap,
                            Span* spans, uint64_t from, uint64_t to, uint32_t* crc,
                            uint64_t* bytes) {
    for (uint64_t first = from; first < to; first += kOffsetsPiece) {
      const uint64_t last = std::min(first + kOffsetsPiece, to);
      uint64_t previous = Load<uint64_t>(offsets + first * 8);
      for (uint64_t r = first; r < last; ++r) {
        const uint64_t next = Load<uint64_t>(offsets + (r + 1) * 8);
        // Offsets that never fall and never pass `heap` keep each span inside the heap, and the
        // subtraction below from wrapping. The unchecked start of a piece is covered too: if it
        // were above `heap`, the next offset would fail one test or the other.
        if (next < previous || next > heap) {
          return Status::Corruption(FieldWhere(def, f) + " row " + Num(r + 1) + ": offset " +
                                    Num(next) + " is out of order or past the values (" +
                                    Num(heap) + " bytes)");
        }
        spans[r] = Span{previous, next - previous};
        previous = next;
      }
      *crc = Crc32c(*crc, offsets + first * 8, (last - first) * 8);
    }
    *bytes = (to - from) * 8;
    return Status::OK();
  }

  // Takes the bytes that no reading path has covered, in practice a column's padding. `pos` must
  // not lie before `crc_pos_`, as the difference is unsigned.
  void ChecksumUpTo(uint64_t pos) {
    crc_ = Crc32c(crc_, p_ + crc_pos_, pos - crc_pos_);
    crc_pos_ = pos;
  }

  // The packet's start, not the section's; all positions here count from it.
  const uint8_t* p_;
  uint64_t offset_;
  uint64_t size_;
  uint32_t rows_;
  uint16_t version_;
  size_t field_count_;
  Dataset* data_;
  uint64_t crc_pos_;
  uint32_t crc_;
  unsigned threads_;
};

}  // namespace

Status ReadRecordsSection(const uint8_t* packet, uint64_t offset, uint64_t size, uint32_t rows,
                          uint16_t version, Dataset* data, uint32_t* crc, unsigned threads) {
  RecordsReader reader(packet, offset, size, rows, version, data, *crc, threads);
  // On failure `*crc` keeps its old value, but columns may already be partly filled.
  CDS_RETURN_IF_ERROR(reader.Read());
  *crc = reader.crc();
  return Status::OK();
}

}  // namespace engine
