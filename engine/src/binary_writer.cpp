// The binary form; docs/packet-format.md gives the layout.
#include <algorithm>
#include <cstring>
#include <string>

#include "field_types.h"
#include "packet_format.h"
#include "packet_io.h"
#include "packet_writer.h"
#include "string_block_writer.h"

namespace engine {
namespace {

using format::AlignUp;

// Writes a Dataset as a packet in two passes, one that measures and one that puts out the bytes.
// PlanSave chooses the rows, PlanLayout turns them into sizes and offsets, and the header carries
// these before any section is written, so each Put function must produce exactly the bytes counted
// for it. Saving to a buffer and saving through a window share this path and differ only in how
// the PacketWriter is set up. Throughout, a direct plan means that row r is slot r of a column;
// otherwise plan.slots[r] names the slot.
uint64_t PropItemSize(const Property& p) {
  uint64_t value = p.value.kind == CDS_VK_BYTES ? p.value.bytes.size() : 8;
  return AlignUp(format::kPropHeadSize + p.name.size() + value);
}

// Adds up the spans of the planned rows instead of taking the heap's own size, because PutHeap
// copies just those spans. Both must pick slots in the same way.
uint64_t HeapBytes(const Column& column, const SavePlan& plan) {
  const Span* spans = column.spans().as<Span>();
  uint64_t total = 0;
  for (uint32_t r = 0; r < plan.rows; ++r) total += spans[plan.direct ? r : plan.slots[r]].size;
  return total;
}

void PutProp(PacketWriter& w, uint32_t owner, const Property& p) {
  const size_t start = w.pos();
  w.PutScalar<uint32_t>(owner);
  // The value must be of one of these three kinds: another would be written as bytes here but
  // counted as 8 by PropItemSize.
  const uint8_t kind = p.value.kind == CDS_VK_INT      ? format::kPropInt
                       : p.value.kind == CDS_VK_DOUBLE ? format::kPropDouble
                                                       : format::kPropBytes;
  w.PutScalar<uint8_t>(kind);
  w.PutZeros(3);
  w.PutScalar<uint32_t>(static_cast<uint32_t>(p.name.size()));
  const uint32_t value_size =
      kind == format::kPropBytes ? static_cast<uint32_t>(p.value.bytes.size()) : 8;
  w.PutScalar<uint32_t>(value_size);
  w.Put(p.name.data(), p.name.size());
  if (kind == format::kPropInt) w.PutScalar<int64_t>(p.value.i);
  if (kind == format::kPropDouble) w.PutScalar<double>(p.value.d);
  if (kind == format::kPropBytes) w.Put(p.value.bytes.data(), p.value.bytes.size());
  // Measured from the item's own start. A 4-byte name with a 2-byte value gives 16 + 4 + 2 = 22
  // bytes, so 2 zeros follow.
  w.PutZeros(AlignUp(w.pos() - start) - (w.pos() - start));
}

// One bit per row, set for null: row r is bit r % 64 of word r / 64. A direct plan finds the
// column's bitmap already in row order and copies it; otherwise the bits are gathered slot by
// slot.
void PutNulls(PacketWriter& w, const Column& column, const SavePlan& plan) {
  const size_t bytes = Column::BitmapBytes(plan.rows);
  if (plan.direct) {
    w.Put(column.nulls().data(), bytes);
    return;
  }
  // A piece of words at a time, so that a streamed packet's window holds it;
  // a window may start anywhere, so the words are stored unaligned.
  constexpr size_t kWords = PacketWriter::kPiece / 8;
  // Relies on BitmapBytes giving whole words; PlanLayout counts the same number of bytes.
  const size_t total_words = bytes / 8;
  for (size_t first = 0; first < total_words; first += kWords) {
    const size_t words = std::min(kWords, total_words - first);
    uint8_t* out = w.Room(words * 8);
    for (size_t i = 0; i < words; ++i) {
      uint64_t word = 0;
      const uint64_t begin = (first + i) * 64;
      // The last word may cover fewer than 64 rows: with 70 rows the second one takes rows 64 to
      // 69, and its bits 6 to 63 stay zero.
      const uint64_t end = std::min<uint64_t>(plan.rows, begin + 64);
      for (uint64_t r = begin; r < end; ++r) {
        if (column.IsNull(plan.slots[r])) word |= uint64_t{1} << (r & 63);
      }
      std::memcpy(out + i * 8, &word, sizeof word);
    }
    w.Advance(words * 8);
  }
}

// With the width fixed at compile time, each memcpy can become a plain load and store instead of a
// call.
template <size_t kWidth>
void GatherFixed(uint8_t* out, const uint8_t* values, const uint32_t* slots, uint32_t rows) {
  for (uint32_t r = 0; r < rows; ++r)
    std::memcpy(out + size_t{r} * kWidth, values + size_t{slots[r]} * kWidth, kWidth);
}

void PutValues(PacketWriter& w, const Column& column, const SavePlan& plan) {
  const uint32_t width = column.width();
  if (plan.direct) {
    w.Put(column.values().data(), size_t{plan.rows} * width);
    return;
  }
  // Gather a piece at a time so each is checksummed while in cache.
  const uint8_t* values = column.values().data();
  // The extra 1 keeps the step from being zero for a value wider than a piece. It also takes a
  // piece just past kPiece, by at most one value: if kPiece were 100 and the width 8, the step
  // would be 13 rows, or 104 bytes.
  const uint32_t step = static_cast<uint32_t>(PacketWriter::kPiece / width + 1);
  for (uint32_t first = 0; first < plan.rows; first += step) {
    const uint32_t count = std::min(step, plan.rows - first);
    uint8_t* out = w.Room(size_t{count} * width);
    // Only the slots move on with `first`; `values` stays at the column's start, since slots count
    // from there.
    const uint32_t* slots = plan.slots.data() + first;
    switch (width) {
      case 1:
        GatherFixed<1>(out, values, slots, count);
        break;
      case 2:
        GatherFixed<2>(out, values, slots, count);
        break;
      case 4:
        GatherFixed<4>(out, values, slots, count);
        break;
      case 8:
        GatherFixed<8>(out, values, slots, count);
        break;
      // Any other width is copied with its run-time size.
      default:
        for (uint32_t r = 0; r < count; ++r)
          std::memcpy(out + size_t{r} * width, values + size_t{slots[r]} * width, width);
    }
    w.Advance(size_t{count} * width);
  }
}

// Writes rows + 1 running offsets and then the bytes, so row r lies between offsets r and r + 1.
// Lengths 3, 0 and 2 give 0, 3, 3, 5; an empty row repeats its offset. The offsets count from the
// start of the packed bytes, not from the column's heap.
void PutHeap(PacketWriter& w, const Column& column, const SavePlan& plan) {
  const Span* spans = column.spans().as<Span>();
  uint64_t offset = 0;
  w.PutScalar<uint64_t>(0);
  for (uint32_t r = 0; r < plan.rows; ++r) {
    offset += spans[plan.direct ? r : plan.slots[r]].size;
    w.PutScalar<uint64_t>(offset);
    w.MaybeChecksum();
  }
  // Must visit the rows in the order of the loop above, or the offsets would name other rows'
  // bytes.
  for (uint32_t r = 0; r < plan.rows; ++r) {
    const Span& span = spans[plan.direct ? r : plan.slots[r]];
    w.Put(column.heap().data() + span.offset, span.size);
  }
}

// Where each section goes: sizes, offsets and the packet's total size.
struct Layout {
  // A section's size leaves out the padding after it, while the next offset includes it.
  uint64_t sizes[format::kSectionCount] = {};
  uint64_t offsets[format::kSectionCount] = {};
  uint64_t total = 0;
  uint32_t prop_count = 0;
  std::vector<StringLengths> strings;  // per field; empty but for strings
};

Layout PlanLayout(const Dataset& data, const SavePlan& plan) {
  Layout layout;
  const size_t fields = data.field_count();
  uint64_t* sizes = layout.sizes;
  sizes[format::kFields] = format::kFieldEntrySize * fields;
  for (size_t f = 0; f < fields; ++f) sizes[format::kFields] += data.column(f).def().name.size();
  for (size_t i = 0; i < data.params().size(); ++i, ++layout.prop_count)
    sizes[format::kProps] += PropItemSize(data.params().at(i));
  // Field properties continue the count begun with the dataset's own, as the header has one number
  // for both.
  for (size_t f = 0; f < fields; ++f) {
    for (size_t i = 0; i < data.field_props(f).size(); ++i, ++layout.prop_count) {
      sizes[format::kProps] += PropItemSize(data.field_props(f).at(i));
    }
  }
  layout.strings.resize(fields);
  for (size_t f = 0; f < fields; ++f) {
    const Column& column = data.column(f);
    uint64_t block = Column::BitmapBytes(plan.rows);
    if (IsVariable(column.type())) {
      block += (uint64_t{plan.rows} + 1) * 8 + HeapBytes(column, plan);
    } else if (IsSizedString(column.type())) {
      // Kept for PutStrings, so that the strings are written from the very lengths that were
      // counted here.
      layout.strings[f] = MeasureStrings(column, plan);
      block += StringBlockBytes(layout.strings[f]);
    } else {
      block += uint64_t{plan.rows} * column.width();
    }
    // Each column's block is padded by itself, so the next one starts aligned. Three rows of width
    // 4 take 8 bytes of null bits and 12 of values, 20 in all, padded to 24.
    sizes[format::kRecords] += AlignUp(block);
  }
  sizes[format::kLog] = format::kLogEntrySize * plan.log.size();

  uint64_t end = format::kHeaderSize;
  // A 45-byte section at offset 200 ends at 245, and the next one starts at 248. The last round
  // leaves `end` aligned for the trailer.
  for (size_t s = 0; s < format::kSectionCount; ++s) {
    layout.offsets[s] = end;
    end = AlignUp(end + sizes[s]);
  }
  layout.total = end + format::kTrailerSize;
  return layout;
}

// Nothing returns to fill in the header later, so the total, counts and offsets must be final by
// now; a streamed packet depends on this.
void PutHeader(PacketWriter& w, const Dataset& data, const SavePlan& plan, const Layout& layout) {
  w.Put(format::kMagic, sizeof format::kMagic);
  w.PutScalar<uint16_t>(format::kVersion);
  w.PutScalar<uint16_t>(format::kHeaderSize);
  w.PutScalar<uint32_t>(0);
  w.PutScalar<uint64_t>(layout.total);
  w.PutScalar<uint32_t>(static_cast<uint32_t>(data.field_count()));
  w.PutScalar<uint32_t>(layout.prop_count);
  w.PutScalar<uint32_t>(plan.rows);
  w.PutScalar<uint32_t>(plan.live);
  w.PutScalar<uint32_t>(static_cast<uint32_t>(plan.log.size()));
  w.PutScalar<uint32_t>(0);
  for (size_t s = 0; s < format::kSectionCount; ++s) {
    w.PutScalar<uint64_t>(layout.offsets[s]);
    w.PutScalar<uint64_t>(layout.sizes[s]);
  }
}

// All entries come before the first name, because a reader finds each name by adding up the
// lengths in the table. An entry is 1 + 1 + 2 + 4 + 4 + 4 = 16 bytes.
void PutFields(PacketWriter& w, const Dataset& data) {
  const size_t fields = data.field_count();
  for (size_t f = 0; f < fields; ++f) {
    const FieldDef& def = data.column(f).def();
    w.PutScalar<uint8_t>(static_cast<uint8_t>(def.type));
    w.PutScalar<uint8_t>(0);
    w.PutScalar<uint16_t>(static_cast<uint16_t>(def.flags));
    w.PutScalar<uint32_t>(def.size);
    w.PutScalar<uint32_t>(def.precision);
    w.PutScalar<uint32_t>(static_cast<uint32_t>(def.name.size()));
  }
  for (size_t f = 0; f < fields; ++f)
    w.Put(data.column(f).def().name.data(), data.column(f).def().name.size());
  w.PadToAlignment();
}

// The dataset's own properties come first, then each field's with the field's index as owner.
void PutProps(PacketWriter& w, const Dataset& data) {
  for (size_t i = 0; i < data.params().size(); ++i)
    PutProp(w, format::kDatasetOwner, data.params().at(i));
  for (size_t f = 0; f < data.field_count(); ++f) {
    for (size_t i = 0; i < data.field_props(f).size(); ++i)
      PutProp(w, static_cast<uint32_t>(f), data.field_props(f).at(i));
  }
  w.PadToAlignment();
}

void PutRecords(PacketWriter& w, const Dataset& data, const SavePlan& plan, const Layout& layout) {
  for (size_t f = 0; f < data.field_count(); ++f) {
    const Column& column = data.column(f);
    PutNulls(w, column, plan);
    // These branches must match those in PlanLayout: a type measured one way and written another
    // would shift every byte after it.
    if (IsVariable(column.type())) {
      PutHeap(w, column, plan);
    } else if (IsSizedString(column.type())) {
      PutStrings(w, column, plan, layout.strings[f]);
    } else {
      PutValues(w, column, plan);
    }
    w.PadToAlignment();
  }
}

// An entry takes 1 + 3 + 4 + 4 = 12 bytes, so an odd number of them needs padding: 3 entries make
// 36 bytes and are followed by 4 zeros, while the directory still says 36.
void PutLog(PacketWriter& w, const SavePlan& plan) {
  for (const LogEntry& e : plan.log) {
    w.PutScalar<uint8_t>(e.kind);
    w.PutZeros(3);
    w.PutScalar<uint32_t>(e.record);
    w.PutScalar<uint32_t>(e.image);
  }
  w.PadToAlignment();
}

// The checks before the first byte, shared by both ways of writing.
Status Prepare(const Dataset& data, SavePlan* plan, Layout* layout) {
  *plan = PlanSave(data);
  *layout = PlanLayout(data, *plan);
  // The log's length goes into a 32-bit header word and would lose its upper bits beyond
  // UINT32_MAX.
  if (plan->log.size() > UINT32_MAX || layout->prop_count == UINT32_MAX) {
    return Status::Unsupported("The data is too large for a packet");
  }
  return Status::OK();
}

// The calls follow the order in which PlanLayout laid out the sections; the writer only moves
// forward, so a changed order would no longer fit the directory.
void PutPacket(PacketWriter& w, const Dataset& data, const SavePlan& plan, const Layout& layout) {
  PutHeader(w, data, plan, layout);
  PutFields(w, data);
  PutProps(w, data);
  PutRecords(w, data, plan, layout);
  PutLog(w, plan);
  // Taken before the trailer's first word is written, so that it covers everything up to the
  // trailer and not itself.
  const uint32_t crc = w.Checksum();
  w.PutScalar<uint32_t>(crc);
  w.PutScalar<uint32_t>(0);
  w.Flush();
}

}  // namespace

Status SaveBinary(const Dataset& data, Buffer* out) {
  SavePlan plan;
  Layout layout;
  CDS_RETURN_IF_ERROR(Prepare(data, &plan, &layout));
  // The writer gets a bare pointer and no size, so the buffer must have its full length before the
  // first byte is put.
  out->ResizeExact(layout.total);
  PacketWriter w(out->data());
  PutPacket(w, data, plan, layout);
  return Status::OK();
}

Status SaveBinaryStreamed(const Dataset& data, uint8_t* window, size_t window_size,
                          PacketSink* sink) {
  SavePlan plan;
  Layout layout;
  // A packet that is too large is refused here, before the writer exists and the window or sink is
  // touched.
  CDS_RETURN_IF_ERROR(Prepare(data, &plan, &layout));
  PacketWriter w(window, window_size, sink);
  PutPacket(w, data, plan, layout);
  return Status::OK();
}

}  // namespace engine
