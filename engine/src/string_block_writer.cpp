#include "string_block_writer.h"

#include <algorithm>
#include <cstring>

#include "packet_format.h"
#include "unaligned.h"

namespace engine {
namespace {

unsigned UnitShift(cds_field_type type) { return type == CDS_FT_WIDESTRING ? 1 : 0; }

// Row r's slot: r itself when the rows are the slots in order.
struct DirectSlot {
  uint32_t operator()(uint32_t r) const { return r; }
};
struct PlannedSlot {
  const uint32_t* slots;
  uint32_t operator()(uint32_t r) const { return slots[r]; }
};

// A null's length is written as 0 whatever its slot holds.
template <typename SlotOf>
uint64_t Measure(const Column& column, uint32_t rows, SlotOf slot_of, uint16_t* lengths) {
  const uint8_t* values = column.values().data();
  const uint64_t* nulls = column.nulls().as<uint64_t>();
  const uint32_t width = column.width();
  uint64_t sum = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    const uint32_t slot = slot_of(r);
    const uint32_t null = (nulls[slot >> 6] >> (slot & 63)) & 1;
    const uint16_t length =
        Load<uint16_t>(values + size_t{slot} * width) & static_cast<uint16_t>(null - 1);
    lengths[r] = length;
    sum += length;
  }
  return sum;
}

// Copies the values' bytes into the heap a piece of rows at a time, so the
// writer checksums each piece while it is in cache. Short slots are copied
// `kWords` whole words at a time: what a value's words bring past its bytes
// is overwritten by the next value, or by the padding and the blocks after
// the heap, before the writer checksums it. The copy is exact where words
// would read past the column's slots or write past the packet's end.
template <size_t kWords, typename SlotOf>
void Gather(PacketWriter& w, const Column& column, uint32_t rows, SlotOf slot_of,
            const uint16_t* lengths) {
  if (rows == 0) return;  // the column may have no storage at all
  const uint8_t* text = column.values().data() + format::kStringLengthSize;
  const uint32_t width = column.width();
  // Slots below this one have their words inside the column.
  const uint64_t storage = uint64_t{column.slot_count()} * width;
  const uint64_t reach = format::kStringLengthSize + kWords * 8;
  const uint64_t word_slots = storage >= reach ? (storage - reach) / width + 1 : 0;
  const unsigned shift = UnitShift(column.type());
  const uint32_t step = static_cast<uint32_t>(PacketWriter::kPiece / width + 1);
  for (uint32_t first = 0; first < rows; first += step) {
    const uint32_t last = first + std::min(step, rows - first);
    uint8_t* out = w.here();
    const size_t room = w.room();
    size_t at = 0;
    for (uint32_t r = first; r < last; ++r) {
      const size_t bytes = size_t{lengths[r]} << shift;
      const uint32_t slot = slot_of(r);
      const uint8_t* from = text + size_t{slot} * width;
      if (kWords != 0 && slot < word_slots && at + kWords * 8 <= room) {
        for (size_t k = 0; k < kWords; ++k)
          Store<uint64_t>(out + at + 8 * k, Load<uint64_t>(from + 8 * k));
      } else {
        std::memcpy(out + at, from, bytes);
      }
      at += bytes;
    }
    w.Advance(at);
  }
}

template <typename SlotOf>
void GatherAll(PacketWriter& w, const Column& column, uint32_t rows, SlotOf slot_of,
               const uint16_t* lengths) {
  switch ((column.width() - format::kStringLengthSize + 7) / 8) {
    case 1:
      return Gather<1>(w, column, rows, slot_of, lengths);
    case 2:
      return Gather<2>(w, column, rows, slot_of, lengths);
    case 3:
      return Gather<3>(w, column, rows, slot_of, lengths);
    case 4:
      return Gather<4>(w, column, rows, slot_of, lengths);
    case 5:
      return Gather<5>(w, column, rows, slot_of, lengths);
    case 6:
      return Gather<6>(w, column, rows, slot_of, lengths);
    case 7:
      return Gather<7>(w, column, rows, slot_of, lengths);
    case 8:
      return Gather<8>(w, column, rows, slot_of, lengths);
    default:
      return Gather<0>(w, column, rows, slot_of, lengths);
  }
}

}  // namespace

StringLengths MeasureStrings(const Column& column, const SavePlan& plan) {
  StringLengths measured;
  measured.lengths.resize(plan.rows);
  const uint64_t units =
      plan.direct
          ? Measure(column, plan.rows, DirectSlot{}, measured.lengths.data())
          : Measure(column, plan.rows, PlannedSlot{plan.slots.data()}, measured.lengths.data());
  measured.heap_bytes = units << UnitShift(column.type());
  return measured;
}

uint64_t StringBlockBytes(const StringLengths& measured) {
  return format::AlignUp(measured.lengths.size() * format::kStringLengthSize) +
         format::AlignUp(measured.heap_bytes);
}

void PutStrings(PacketWriter& w, const Column& column, const SavePlan& plan,
                const StringLengths& measured) {
  w.Put(measured.lengths.data(), measured.lengths.size() * format::kStringLengthSize);
  w.PadToAlignment();
  if (plan.direct) {
    GatherAll(w, column, plan.rows, DirectSlot{}, measured.lengths.data());
  } else {
    GatherAll(w, column, plan.rows, PlannedSlot{plan.slots.data()}, measured.lengths.data());
  }
  w.PadToAlignment();
}

}  // namespace engine
