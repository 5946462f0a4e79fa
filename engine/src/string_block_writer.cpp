#include "string_block_writer.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// A null's length is written as 0 whatever its slot holds. Rows [first,
// rows) continue `sum`, the heap's bytes before them; returns the sum
// after them. `ordered` stays true while the column's heap starts with
// their bytes, value after value.
template <typename SlotOf>
uint64_t Measure(const Column& column, uint32_t first, uint32_t rows, SlotOf slot_of,
                 uint16_t* lengths, bool* ordered, uint64_t sum) {
  const unsigned shift = StringUnitShift(column.type());
  const uint64_t* nulls = column.nulls().as<uint64_t>();
  bool in_order = *ordered;
  for (uint32_t r = first; r < rows; ++r) {
    const uint32_t slot = slot_of(r);
    const uint64_t present = ((nulls[slot >> 6] >> (slot & 63)) & 1) - 1;
    const uint64_t ref = column.TextRefAt(slot) & present;
    const uint32_t bytes = text_ref::Bytes(ref);
    lengths[r] = static_cast<uint16_t>(bytes >> shift);
    // Bitwise, not short-circuit: no branch per value.
    in_order &= (bytes == 0) | (text_ref::Offset(ref) == sum);
    sum += bytes;
  }
  *ordered = in_order;
  return sum;
}

#if defined(__x86_64__)
// The rows in slot order, eight at a time in 512-bit lanes: the nulls of
// eight rows are one byte of the bitmap, and each row's place in the heap
// is the running sum before it, a prefix sum across the lanes.
template <unsigned kShift>
__attribute__((target("avx512f"))) uint64_t MeasureDirectWide(const Column& column, uint32_t rows,
                                                              uint16_t* lengths, bool* ordered) {
  const uint64_t* nulls = column.nulls().as<uint64_t>();
  const uint8_t* refs = column.values().data();
  // The zero-masking forms throughout: the plain ones start from an
  // undefined vector, which this compiler's warnings take for a fault.
  constexpr __mmask8 kAll = 0xFF;
  const __m512i zero = _mm512_setzero_si512();
  const __m512i length_bits = _mm512_set1_epi64(0xFFFF);
  const __m512i last_lane = _mm512_set1_epi64(7);
  __m512i before_all = zero;  // the heap's bytes before these eight rows, in every lane
  __mmask8 out_of_order = 0;
  uint32_t r = 0;
  for (; r + 8 <= rows; r += 8) {
    const auto present = static_cast<__mmask8>(~(nulls[r >> 6] >> (r & 63)));
    const __m512i ref = _mm512_loadu_si512(refs + size_t{r} * sizeof(uint64_t));
    const __m512i bytes = _mm512_maskz_and_epi64(present, ref, length_bits);
    __m512i upto = _mm512_add_epi64(bytes, _mm512_maskz_alignr_epi64(kAll, bytes, zero, 7));
    upto = _mm512_add_epi64(upto, _mm512_maskz_alignr_epi64(kAll, upto, zero, 6));
    upto = _mm512_add_epi64(upto, _mm512_maskz_alignr_epi64(kAll, upto, zero, 4));
    const __m512i before = _mm512_add_epi64(before_all, _mm512_sub_epi64(upto, bytes));
    const __mmask8 filled = _mm512_test_epi64_mask(bytes, bytes);
    out_of_order |=
        _mm512_mask_cmpneq_epu64_mask(filled, _mm512_maskz_srli_epi64(kAll, ref, 16), before);
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(lengths + r),
        _mm512_maskz_cvtepi64_epi16(kAll, _mm512_maskz_srli_epi64(kAll, bytes, kShift)));
    before_all =
        _mm512_maskz_permutexvar_epi64(kAll, last_lane, _mm512_add_epi64(before_all, upto));
  }
  *ordered = out_of_order == 0;
  alignas(64) uint64_t lanes[8];
  _mm512_store_si512(lanes, before_all);
  const uint64_t sum = lanes[0];
  return Measure(column, r, rows, DirectSlot{}, lengths, ordered, sum);
}

bool HasWide() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
#endif

uint64_t MeasureDirect(const Column& column, uint32_t rows, uint16_t* lengths, bool* ordered) {
#if defined(__x86_64__)
  if (HasWide()) {
    return StringUnitShift(column.type()) == 0
               ? MeasureDirectWide<0>(column, rows, lengths, ordered)
               : MeasureDirectWide<1>(column, rows, lengths, ordered);
  }
#endif
  return Measure(column, 0, rows, DirectSlot{}, lengths, ordered, 0);
}

// Value by value, handing the writer a piece at a time so that it
// checksums each while in cache.
template <typename SlotOf>
void Gather(PacketWriter& w, const Column& column, uint32_t rows, SlotOf slot_of,
            const uint16_t* lengths) {
  const unsigned shift = StringUnitShift(column.type());
  uint8_t* out = w.Room(PacketWriter::kRoom);
  size_t at = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    const size_t bytes = size_t{lengths[r]} << shift;
    if (bytes == 0) continue;
    const uint64_t ref = column.TextRefAt(slot_of(r));
    std::memcpy(out + at, column.heap().data() + text_ref::Offset(ref), bytes);
    at += bytes;
    if (at >= PacketWriter::kPiece) {
      w.Advance(at);
      out = w.Room(PacketWriter::kRoom);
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
  bool in_order = true;
  measured.heap_bytes = plan.direct ? MeasureDirect(column, plan.rows, lengths, &in_order)
                                    : Measure(column, 0, plan.rows, PlannedSlot{plan.slots.data()},
                                              lengths, &in_order, 0);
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
