// The records, log and trailer of a binary packet read from a stream and
// checked as the whole-packet reader checks them, a piece at a time: the
// values are looked at and dropped, never kept.
#include <algorithm>
#include <cstdio>
#include <string>

#include "binary_read_util.h"
#include "field_types.h"
#include "packet_format.h"
#include "packet_probe.h"
#include "slot_checks.h"
#include "value_meaning.h"

namespace engine {
namespace {

using binary_read::FieldWhere;
using binary_read::Load;
using binary_read::Num;
using format::AlignUp;

// The size aimed at for one read, so that memory does not grow with the values. Eight-byte slots,
// for example, go 8192 rows to a piece.
constexpr uint64_t kPieceBytes = 64 * 1024;

// Goes through the stream once, in file order: each column's block, the log, the trailer. Each
// step must consume exactly its own bytes, since the next one starts wherever the stream then
// stands. The dataset supplies the field descriptions and lends its columns' null bitmaps; the row
// count comes from the outline.
class RestChecker {
 public:
  RestChecker(PacketStream& in, const PacketOutline& o, Dataset& data)
      : in_(in), o_(o), data_(data), rows_(o.rows) {}

  Status Check() {
    const auto& records = o_.sections[format::kRecords];
    // An absolute stream position. The bounds checks compare a need with end_ - in_.pos(), which
    // cannot overflow as a sum could but relies on the position never passing end_.
    end_ = records.offset + records.size;
    for (size_t f = 0; f < data_.field_count(); ++f) CDS_RETURN_IF_ERROR(CheckColumn(f));
    // The columns must fill the section exactly, so surplus bytes are an error even when each
    // column passed.
    if (in_.pos() != end_) {
      return Status::Corruption("records section has " + Num(end_ - in_.pos()) +
                                " bytes left over after " + Num(data_.field_count()) + " columns");
    }
    CDS_RETURN_IF_ERROR(SectionPadding("records"));
    CDS_RETURN_IF_ERROR(CheckLog());
    CDS_RETURN_IF_ERROR(SectionPadding("log"));
    return CheckTrailer();
  }

 private:
  Status SectionPadding(const char* name) {
    bool zero = true;
    CDS_RETURN_IF_ERROR(in_.ReadPadding(AlignUp(in_.pos()) - in_.pos(), &zero));
    if (!zero) return Status::Corruption(std::string(name) + " section padding is damaged");
    return Status::OK();
  }

  // Takes the offset from the stream's current position, so it has to be called before the block
  // in question is read.
  Status RunsPast(size_t f, const std::string& what, uint64_t need) const {
    return Status::Corruption(FieldWhere(data_.column(f).def(), f) + " " + what + " of " +
                              Num(need) + " bytes at offset " + Num(in_.pos()) +
                              " runs past the end of the records section");
  }

  Status CheckColumn(size_t f) {
    Column& column = data_.column(f);
    const FieldDef& def = column.def();
    const uint64_t block_start = in_.pos();
    const uint64_t bitmap = Column::BitmapBytes(rows_);
    if (bitmap > end_ - in_.pos()) return RunsPast(f, "null bitmap", bitmap);
    // The bitmap is the one part of a column loaded whole: the value checks below ask IsNull,
    // which needs it in place.
    column.nulls().ResizeExact(bitmap);
    CDS_RETURN_IF_ERROR(in_.Read(column.nulls().data(), bitmap));
    // With 70 rows the last word is word 1 and its bits from 6 up must be zero. When the rows are
    // a multiple of 64 there are no spare bits, and the index would lie past the bitmap, hence the
    // first test.
    if (rows_ % 64 != 0 && (column.nulls().as<uint64_t>()[rows_ / 64] >> (rows_ % 64)) != 0)
      return Status::Corruption(FieldWhere(def, f) + " null bitmap has bits set past the last row");
    Status status;
    if (IsVariable(def.type)) {
      status = CheckHeap(f);
    } else if (IsSizedString(def.type) && o_.version != format::kSlotStringsVersion) {
      status = CheckStringBlock(f);
    } else if (IsSizedString(def.type)) {
      status = CheckStringSlots(f);
    } else {
      status = CheckSlotsOf(f);
    }
    CDS_RETURN_IF_ERROR(status);
    // Released as soon as the column passes, so bitmaps do not pile up across columns.
    column.nulls() = Buffer();
    bool zero = true;
    // The padding itself may reach past the section. It is then left unread and reported as
    // damage, which keeps the position within end_.
    const uint64_t padded = AlignUp(in_.pos());
    if (padded <= end_) CDS_RETURN_IF_ERROR(in_.ReadPadding(padded - in_.pos(), &zero));
    if (padded > end_ || !zero) {
      return Status::Corruption(FieldWhere(def, f) + " block at offset " + Num(block_start) +
                                " has damaged padding");
    }
    return Status::OK();
  }

  // Fixed-width slots, a piece of whole slots at a time.
  Status CheckSlotsOf(size_t f) {
    const Column& column = data_.column(f);
    const uint64_t bytes = uint64_t{rows_} * column.width();
    if (bytes > end_ - in_.pos()) return RunsPast(f, "values", bytes);
    const uint64_t step = std::max<uint64_t>(1, kPieceBytes / column.width());
    for (uint64_t first = 0; first < rows_; first += step) {
      const uint64_t count = std::min(step, rows_ - first);
      piece_.resize(count * column.width());
      CDS_RETURN_IF_ERROR(in_.Read(piece_.data(), piece_.size()));
      // The piece holds only the rows from first on, so first goes along to tie its slots to row
      // numbers.
      CDS_RETURN_IF_ERROR(CheckSlots(column, f, piece_.data(), first, count));
    }
    return Status::OK();
  }

  Status BadRow(size_t f, uint64_t r, const std::string& what) const {
    // Rows are counted from 0 in the code and from 1 in messages.
    return Status::Corruption(FieldWhere(data_.column(f).def(), f) + " row " + Num(r + 1) + ": " +
                              what);
  }

  // Version 1: whole slots of a u16 length, the value and zeros.
  Status CheckStringSlots(size_t f) {
    const Column& column = data_.column(f);
    const FieldDef& def = column.def();
    // The slot's width in the packet, not column.width(): in memory a string column's slots hold
    // references into its heap instead.
    const uint32_t width = SlotWidth(def.type, def.size);
    const uint64_t bytes = uint64_t{rows_} * width;
    if (bytes > end_ - in_.pos()) return RunsPast(f, "values", bytes);
    const bool wide = StringUnitShift(def.type) != 0;
    // A slot wider than a piece would give a step of 0 and a loop without end, so at least one
    // slot is taken.
    const uint64_t step = std::max<uint64_t>(1, kPieceBytes / width);
    for (uint64_t first = 0; first < rows_; first += step) {
      const uint64_t count = std::min(step, rows_ - first);
      piece_.resize(count * width);
      CDS_RETURN_IF_ERROR(in_.Read(piece_.data(), piece_.size()));
      for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* slot = piece_.data() + i * width;
        const uint16_t length = Load<uint16_t>(slot);
        const uint64_t r = first + i;
        // Applies to null rows too, and must precede the surrogate scan: a length within the size
        // keeps that scan inside the slot.
        if (length > def.size) {
          return BadRow(f, r,
                        "string length " + Num(length) + " exceeds the size " + Num(def.size));
        }
        if (!wide || column.IsNull(static_cast<uint32_t>(r))) continue;
        const int64_t unpaired = UnpairedSurrogate(slot + format::kStringLengthSize, length);
        if (unpaired >= 0) return BadRow(f, r, UnpairedAt(unpaired));
      }
    }
    return Status::OK();
  }

  // Version 2: the lengths, then the values' bytes. A wide-string column
  // keeps its lengths, two bytes a row, to find each value's surrogates.
  Status CheckStringBlock(size_t f) {
    const Column& column = data_.column(f);
    const FieldDef& def = column.def();
    const uint64_t table = uint64_t{rows_} * format::kStringLengthSize;
    // The first bound covers the table with its padding, so both can be read before the heap's
    // size is known.
    const uint64_t padded = AlignUp(table);
    const uint64_t start = in_.pos();
    if (padded > end_ - start) {
      return Status::Corruption(FieldWhere(def, f) + " lengths of " + Num(padded) +
                                " bytes at offset " + Num(start) +
                                " runs past the end of the records section");
    }
    const bool wide = StringUnitShift(def.type) != 0;
    std::vector<uint16_t> kept;
    uint64_t units = 0;
    CDS_RETURN_IF_ERROR(SumLengths(f, wide ? &kept : nullptr, &units));
    bool zero = true;
    CDS_RETURN_IF_ERROR(in_.ReadPadding(padded - table, &zero));
    if (!zero) {
      return Status::Corruption(FieldWhere(def, f) + " lengths at offset " + Num(start) +
                                " have damaged padding");
    }
    // The sum is in length units; a wide column with 5 units in all has a heap of 10 bytes.
    // Sixteen-bit lengths over 32-bit row counts stay far below the limit of 64 bits.
    const uint64_t heap = units << StringUnitShift(def.type);
    if (heap > end_ - in_.pos()) {
      return Status::Corruption(FieldWhere(def, f) + " values of " + Num(heap) +
                                " bytes run past the end of the records section");
    }
    // Both ways consume exactly heap bytes, since the kept lengths are the ones that were summed.
    return wide ? CheckWideValues(f, kept) : SkipBytes(heap);
  }

  Status SumLengths(size_t f, std::vector<uint16_t>* kept, uint64_t* units) {
    const Column& column = data_.column(f);
    constexpr uint64_t kStep = kPieceBytes / format::kStringLengthSize;
    for (uint64_t first = 0; first < rows_; first += kStep) {
      const uint64_t count = std::min<uint64_t>(kStep, rows_ - first);
      piece_.resize(count * format::kStringLengthSize);
      CDS_RETURN_IF_ERROR(in_.Read(piece_.data(), piece_.size()));
      for (uint64_t i = 0; i < count; ++i) {
        const uint16_t length = Load<uint16_t>(piece_.data() + i * format::kStringLengthSize);
        if (length > column.def().size) {
          return BadRow(
              f, first + i,
              "string length " + Num(length) + " exceeds the size " + Num(column.def().size));
        }
        // Stricter than the version 1 slots, where a null row may carry a length up to the field's
        // size.
        if (length != 0 && column.IsNull(static_cast<uint32_t>(first + i)))
          return BadRow(f, first + i, "a null value has length " + Num(length));
        *units += length;
        if (kept) kept->push_back(length);
      }
    }
    return Status::OK();
  }

  Status CheckWideValues(size_t f, const std::vector<uint16_t>& lengths) {
    // Values are read one by one, so a surrogate pair is never split between two pieces. An empty
    // value reads nothing.
    for (uint64_t r = 0; r < lengths.size(); ++r) {
      piece_.resize(uint64_t{lengths[r]} * 2);
      CDS_RETURN_IF_ERROR(in_.Read(piece_.data(), piece_.size()));
      const int64_t unpaired = UnpairedSurrogate(piece_.data(), lengths[r]);
      if (unpaired >= 0) return BadRow(f, r, UnpairedAt(unpaired));
    }
    return Status::OK();
  }

  Status SkipBytes(uint64_t bytes) {
    while (bytes > 0) {
      piece_.resize(static_cast<size_t>(std::min(bytes, kPieceBytes)));
      CDS_RETURN_IF_ERROR(in_.Read(piece_.data(), piece_.size()));
      bytes -= piece_.size();
    }
    return Status::OK();
  }

  // Memo and blob: rows + 1 offsets, never decreasing from 0, then the
  // heap, whose size is the last offset.
  Status CheckHeap(size_t f) {
    const FieldDef& def = data_.column(f).def();
    // Even a column without rows has one offset. Widening before the + 1 keeps the largest row
    // count from wrapping to 0.
    const uint64_t table = (uint64_t{rows_} + 1) * 8;
    if (table > end_ - in_.pos()) {
      return Status::Corruption(FieldWhere(def, f) + " offsets of " + Num(table) +
                                " bytes run past the end of the records section");
    }
    // Room for the heap past the offsets: no offset may point beyond it.
    const uint64_t room = end_ - in_.pos() - table;
    uint64_t previous = 0;
    constexpr uint64_t kStep = kPieceBytes / 8;
    // Runs up to and including rows_, because the table has one entry more than there are rows.
    for (uint64_t first = 0; first <= rows_; first += kStep) {
      const uint64_t count = std::min<uint64_t>(kStep, uint64_t{rows_} + 1 - first);
      piece_.resize(count * 8);
      CDS_RETURN_IF_ERROR(in_.Read(piece_.data(), piece_.size()));
      for (uint64_t i = 0; i < count; ++i) {
        const uint64_t next = Load<uint64_t>(piece_.data() + i * 8);
        if (first + i == 0 && next != 0)
          return Status::Corruption(FieldWhere(def, f) + " first offset is not 0");
        // A last offset that is in order but too large means the heap as a whole is too long, so
        // it gets its own message. With room for 100 bytes, offsets 0, 40, 120 fail here, while 0,
        // 40, 30 fail in the check below.
        if (first + i == rows_ && next > room && next >= previous) {
          return Status::Corruption(FieldWhere(def, f) + " values of " + Num(next) +
                                    " bytes run past the end of the records section");
        }
        if (next < previous || next > room) {
          // Offset k ends row k - 1, so that row is named. Entry 0 cannot get here: it has already
          // been found to be 0.
          return BadRow(f, first + i - 1,
                        "offset " + Num(next) + " is out of order or past the values");
        }
        previous = next;
      }
    }
    // The last offset is the heap's size and was held to the room left, so the skip stays inside
    // the section.
    return SkipBytes(previous);
  }

  Status CheckLog() {
    const auto& s = o_.sections[format::kLog];
    // Checked before any entry is read, so the loop below takes exactly the section's bytes and
    // leaves the stream at its padding.
    if (s.size != uint64_t{o_.log_count} * format::kLogEntrySize) {
      return Status::Corruption("log section of " + Num(s.size) + " bytes does not hold " +
                                Num(o_.log_count) + " entries of " + Num(format::kLogEntrySize) +
                                " bytes");
    }
    uint8_t e[format::kLogEntrySize];
    for (uint32_t i = 0; i < o_.log_count; ++i) {
      CDS_RETURN_IF_ERROR(in_.Read(e, sizeof e));
      CDS_RETURN_IF_ERROR(CheckLogEntry(e, i));
    }
    return Status::OK();
  }

  Status CheckLogEntry(const uint8_t* e, uint32_t i) const {
    // The decoded words are dropped here; only the verdict on the entry matters.
    uint8_t kind = 0;
    uint32_t record = 0, image = 0;
    return binary_read::CheckLogEntryWords(e, i, rows_, o_.live, kind, record, image);
  }

  Status CheckTrailer() {
    // Taken before the trailer is read, so that the trailer's own bytes cannot enter the sum it is
    // compared with.
    const uint32_t computed = in_.crc();
    uint8_t trailer[format::kTrailerSize];
    CDS_RETURN_IF_ERROR(in_.ReadUnchecked(trailer, sizeof trailer));
    return binary_read::CheckTrailerWords(trailer, computed);
  }

  PacketStream& in_;
  const PacketOutline& o_;
  Dataset& data_;
  uint32_t rows_;
  uint64_t end_ = 0;
  // One buffer shared by the reading steps; its contents last only until the next resize and read.
  Piece piece_;
};

}  // namespace

// The stream must stand at the start of the records section. The description is not const because
// its columns' null bitmaps are overwritten during the check and left empty for each column that
// passes.
Status CheckPacketRest(PacketStream& in, const PacketOutline& outline, Dataset& description) {
  return RestChecker(in, outline, description).Check();
}

}  // namespace engine
