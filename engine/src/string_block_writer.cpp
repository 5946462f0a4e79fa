#include "string_block_writer.h"

#include <cstring>

#include "field_types.h"
#include "packet_format.h"
#include "unaligned.h"

namespace engine {
namespace {

// Row r's slot: r itself when the rows are the slots in order.
struct DirectSlot {
  uint32_t operator()(uint32_t r) const { return r; }
};
struct PlannedSlot {
  const uint32_t* slots;
  uint32_t operator()(uint32_t r) const { return slots[r]; }
};

// A null's length is written as 0 whatever its slot holds. Returns the
// heap's bytes; `in_order` tells whether the column's heap starts with
// them, value after value.
template <typename SlotOf>
uint64_t Measure(const Column& column, uint32_t rows, SlotOf slot_of, uint16_t* lengths,
                 bool* in_order) {
  const unsigned shift = StringUnitShift(column.type());
  const uint64_t* nulls = column.nulls().as<uint64_t>();
  uint64_t sum = 0;
  bool ordered = true;
  for (uint32_t r = 0; r < rows; ++r) {
    const uint32_t slot = slot_of(r);
    const uint64_t present = ((nulls[slot >> 6] >> (slot & 63)) & 1) - 1;
    const uint64_t ref = column.TextRefAt(slot) & present;
    const uint32_t bytes = text_ref::Bytes(ref);
    lengths[r] = static_cast<uint16_t>(bytes >> shift);
    // Bitwise, not short-circuit: no branch per value.
    ordered &= (bytes == 0) | (text_ref::Offset(ref) == sum);
    sum += bytes;
  }
  *in_order = ordered;
  return sum;
}

// Value by value, handing the writer a piece at a time so that it
// checksums each while in cache.
template <typename SlotOf>
void Gather(PacketWriter& w, const Column& column, uint32_t rows, SlotOf slot_of,
            const uint16_t* lengths) {
  const unsigned shift = StringUnitShift(column.type());
  uint8_t* out = w.here();
  size_t at = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    const size_t bytes = size_t{lengths[r]} << shift;
    if (bytes == 0) continue;
    const uint64_t ref = column.TextRefAt(slot_of(r));
    std::memcpy(out + at, column.heap().data() + text_ref::Offset(ref), bytes);
    at += bytes;
    if (at >= PacketWriter::kPiece) {
      w.Advance(at);
      out = w.here();
      at = 0;
    }
  }
  w.Advance(at);
}

}  // namespace

StringLengths MeasureStrings(const Column& column, const SavePlan& plan) {
  StringLengths measured;
  measured.lengths.resize(plan.rows);
  uint16_t* lengths = measured.lengths.data();
  bool in_order = false;
  measured.heap_bytes =
      plan.direct ? Measure(column, plan.rows, DirectSlot{}, lengths, &in_order)
                  : Measure(column, plan.rows, PlannedSlot{plan.slots.data()}, lengths, &in_order);
  measured.heap_in_order = in_order;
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
  if (measured.heap_in_order) {
    w.Put(column.heap().data(), measured.heap_bytes);
  } else if (plan.direct) {
    Gather(w, column, plan.rows, DirectSlot{}, measured.lengths.data());
  } else {
    Gather(w, column, plan.rows, PlannedSlot{plan.slots.data()}, measured.lengths.data());
  }
  w.PadToAlignment();
}

}  // namespace engine
