#include "string_block_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "binary_read_util.h"
#include "crc32c.h"
#include "field_types.h"
#include "packet_format.h"
#include "stretched_pass.h"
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
// Lengths summed at a time, a piece of the table.
constexpr uint64_t kStep = kPiece / kStringLengthSize;
// Where a stretch of a team may start: a whole piece of either pass, so the
// pieces are those of one thread.
constexpr uint64_t kStretchAlign = kStep;
static_assert(kStep % kRowsPerPiece == 0 && kStep % 64 == 0);

#if defined(__x86_64__)
bool HasWide() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

class StringBlockReader {
 public:
  StringBlockReader(const uint8_t* packet, size_t field_index, uint32_t rows, uint64_t end,
                    Column& column, uint32_t crc, unsigned threads)
      : p_(packet),
        field_index_(field_index),
        rows_(rows),
        end_(end),
        column_(column),
        crc_(crc),
        // The references, the largest part of the work, decide the team.
        team_(StretchTeam(threads, uint64_t{rows} * sizeof(uint64_t))),
        stretch_units_(team_, 0) {}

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
  // checking that no length exceeds the size and that a null's is 0. Each
  // stretch's total is kept for TakeValues.
  Status SumLengths(const uint8_t* lengths, uint64_t* units) {
    CDS_RETURN_IF_ERROR(
        RunStretched(team_, rows_, kStretchAlign, &crc_,
                     [&](unsigned t, uint64_t from, uint64_t to, uint32_t* crc, uint64_t* bytes) {
                       *bytes = (to - from) * kStringLengthSize;
                       return SumStretch(lengths, from, to, crc, &stretch_units_[t]);
                     }));
    *units = 0;
    for (uint64_t s : stretch_units_) *units += s;
    return Status::OK();
  }

  // SumLengths over rows [from, to), `from` a multiple of kStep.
  Status SumStretch(const uint8_t* lengths, uint64_t from, uint64_t to, uint32_t* crc,
                    uint64_t* units) const {
    const uint32_t size = column_.def().size;
    uint64_t sum = 0;
    for (uint64_t first = from; first < to; first += kStep) {
      const uint64_t count = std::min<uint64_t>(kStep, to - first);
      const uint8_t* piece = lengths + first * kStringLengthSize;
      uint32_t longest = 0;
      uint32_t of_nulls = 0;
      uint64_t i = 0;
#if defined(__x86_64__)
      if (HasWide()) i = SumLengthsWide(piece, first, count, &sum, &longest, &of_nulls);
#endif
      for (; i < count; ++i) {
        const uint32_t length = Load<uint16_t>(piece + i * kStringLengthSize);
        sum += length;
        longest = std::max(longest, length);
        of_nulls |= length & (0u - column_.IsNull(static_cast<uint32_t>(first + i)));
      }
      *crc = Crc32c(*crc, piece, count * kStringLengthSize);
      if (longest > size || of_nulls != 0) return BadLength(lengths, first, count);
    }
    *units = sum;
    return Status::OK();
  }

#if defined(__x86_64__)
  // SumLengths' loop 32 rows at a time in 512-bit lanes, from the piece's
  // start (its first row a multiple of 64), so a row's null bit is one of
  // 32 in a half word of the bitmap. Returns the rows it took.
  __attribute__((target("avx512f,avx512bw"))) uint64_t SumLengthsWide(const uint8_t* piece,
                                                                      uint64_t first,
                                                                      uint64_t count, uint64_t* sum,
                                                                      uint32_t* longest,
                                                                      uint32_t* of_nulls) const {
    constexpr __mmask32 kAll = 0xFFFFFFFFu;
    const uint64_t* nulls = column_.nulls().as<uint64_t>();
    const __m512i low_half = _mm512_set1_epi32(0xFFFF);
    __m512i most = _mm512_setzero_si512();
    __m512i total = _mm512_setzero_si512();  // 16 lanes of u32: at most 2048 rows each
    __mmask32 null_with_length = 0;
    uint64_t i = 0;
    for (; i + 32 <= count; i += 32) {
      const uint64_t row = first + i;
      const auto null = static_cast<__mmask32>(nulls[row >> 6] >> (row & 63));
      const __m512i lengths = _mm512_loadu_si512(piece + i * kStringLengthSize);
      most = _mm512_maskz_max_epu16(kAll, most, lengths);
      null_with_length |= _mm512_mask_test_epi16_mask(null, lengths, lengths);
      total = _mm512_add_epi32(total, _mm512_and_si512(lengths, low_half));
      total = _mm512_add_epi32(total, _mm512_maskz_srli_epi32(0xFFFF, lengths, 16));
    }
    alignas(64) uint16_t most_lanes[32];
    alignas(64) uint32_t total_lanes[16];
    _mm512_store_si512(most_lanes, most);
    _mm512_store_si512(total_lanes, total);
    for (uint16_t m : most_lanes) *longest = std::max<uint32_t>(*longest, m);
    for (uint32_t t : total_lanes) *sum += t;
    *of_nulls |= null_with_length;
    return i;
  }
#endif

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
  // to its bytes, and the bytes are copied a piece of rows at a time. A
  // stretch's bytes start where those of the stretches before it end.
  Status TakeValues(const uint8_t* lengths, const uint8_t* heap) {
    const unsigned shift = StringUnitShift(column_.type());
    std::vector<uint64_t> starts(team_, 0);
    for (unsigned t = 1; t < team_; ++t)
      starts[t] = starts[t - 1] + (stretch_units_[t - 1] << shift);
    return RunStretched(
        team_, rows_, kStretchAlign, &crc_,
        [&](unsigned t, uint64_t from, uint64_t to, uint32_t* crc, uint64_t* bytes) {
          *bytes = stretch_units_[t] << shift;
          return TakeStretch(lengths, heap, static_cast<uint32_t>(from), static_cast<uint32_t>(to),
                             starts[t], crc);
        });
  }

  // TakeValues over rows [from, to), whose bytes start at `at` in the heap.
  Status TakeStretch(const uint8_t* lengths, const uint8_t* heap, uint32_t from, uint32_t to,
                     uint64_t at, uint32_t* crc) const {
    const unsigned shift = StringUnitShift(column_.type());
    uint8_t* refs = column_.values().data();
    uint8_t* into = column_.heap().data();
    for (uint32_t first = from; first < to; first += kRowsPerPiece) {
      const uint32_t last = first + std::min(kRowsPerPiece, to - first);
      const uint64_t start = at;
      uint32_t r = first;
#if defined(__x86_64__)
      if (HasWide()) {
        r = shift == 0 ? MakeRefsWide<0>(lengths, refs, first, last, &at)
                       : MakeRefsWide<1>(lengths, refs, first, last, &at);
      }
#endif
      for (; r < last; ++r) {
        const uint64_t bytes = uint64_t{Load<uint16_t>(lengths + uint64_t{r} * kStringLengthSize)}
                               << shift;
        Store<uint64_t>(refs + uint64_t{r} * sizeof(uint64_t),
                        text_ref::Make(bytes == 0 ? 0 : at, bytes));
        at += bytes;
      }
      if (at != start) {
        std::memcpy(into + start, heap + start, at - start);
        *crc = Crc32c(*crc, into + start, at - start);
      }
      if (shift != 0) CDS_RETURN_IF_ERROR(CheckWide(first, last));
    }
    return Status::OK();
  }

#if defined(__x86_64__)
  // The references of rows from `first` on, eight at a time in 512-bit
  // lanes: each row's place is `*at` and the bytes of the rows before it in
  // the eight, a prefix sum across the lanes. Returns the first row not
  // taken; `*at` has moved past the rows taken.
  template <unsigned kShift>
  __attribute__((target("avx512f"))) static uint32_t MakeRefsWide(const uint8_t* lengths,
                                                                  uint8_t* refs, uint32_t first,
                                                                  uint32_t last, uint64_t* at) {
    // The zero-masking forms: the plain ones start from an undefined
    // vector, which this compiler's warnings take for a fault.
    constexpr __mmask8 kAll = 0xFF;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i last_lane = _mm512_set1_epi64(7);
    __m512i before_all = _mm512_set1_epi64(static_cast<int64_t>(*at));
    uint32_t r = first;
    for (; r + 8 <= last; r += 8) {
      const __m128i units = _mm_loadu_si128(
          reinterpret_cast<const __m128i*>(lengths + uint64_t{r} * kStringLengthSize));
      const __m512i bytes =
          _mm512_maskz_slli_epi64(kAll, _mm512_maskz_cvtepu16_epi64(kAll, units), kShift);
      __m512i upto = _mm512_add_epi64(bytes, _mm512_maskz_alignr_epi64(kAll, bytes, zero, 7));
      upto = _mm512_add_epi64(upto, _mm512_maskz_alignr_epi64(kAll, upto, zero, 6));
      upto = _mm512_add_epi64(upto, _mm512_maskz_alignr_epi64(kAll, upto, zero, 4));
      const __m512i before = _mm512_add_epi64(before_all, _mm512_sub_epi64(upto, bytes));
      const __mmask8 filled = _mm512_test_epi64_mask(bytes, bytes);
      const __m512i ref = _mm512_maskz_or_epi64(
          filled, _mm512_maskz_slli_epi64(kAll, before, text_ref::kLengthBits), bytes);
      _mm512_storeu_si512(refs + uint64_t{r} * sizeof(uint64_t), ref);
      before_all =
          _mm512_maskz_permutexvar_epi64(kAll, last_lane, _mm512_add_epi64(before_all, upto));
    }
    alignas(64) uint64_t lanes[8];
    _mm512_store_si512(lanes, before_all);
    *at = lanes[0];
    return r;
  }
#endif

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
  unsigned team_;
  std::vector<uint64_t> stretch_units_;  // each stretch's total of lengths
};

}  // namespace

Status ReadStringBlock(const uint8_t* packet, size_t field_index, uint32_t rows, uint64_t end,
                       Column& column, uint64_t* pos, uint32_t* crc, unsigned threads) {
  StringBlockReader reader(packet, field_index, rows, end, column, *crc, threads);
  CDS_RETURN_IF_ERROR(reader.Read(pos));
  *crc = reader.crc();
  return Status::OK();
}

}  // namespace engine
