#pragma once
// A stable least-significant-digit radix sort on bytes [kFirst, kEnd) of a
// 64-bit key taken from each item. One pass counts every digit at once;
// digits that are the same in every item are skipped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace engine {

// Sorts `n` items of `data`, using `scratch` (room for n items) on the way.
// Returns whichever of the two holds the sorted items.
template <int kFirst, int kEnd, typename T, typename KeyFn>
T* RadixSort(T* data, T* scratch, size_t n, KeyFn key) {
  static_assert(0 <= kFirst && kFirst < kEnd && kEnd <= 8);
  constexpr int kDigits = kEnd - kFirst;
  size_t counts[kDigits][256];
  std::memset(counts, 0, sizeof counts);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = key(data[i]);
    for (int d = 0; d < kDigits; ++d) ++counts[d][(k >> (8 * (kFirst + d))) & 0xFF];
  }
  T* src = data;
  T* dst = scratch;
  for (int d = 0; d < kDigits; ++d) {
    const int shift = 8 * (kFirst + d);
    size_t* count = counts[d];
    if (n == 0 || count[(key(src[0]) >> shift) & 0xFF] == n) continue;
    size_t offset = 0;
    for (int b = 0; b < 256; ++b) {
      size_t c = count[b];
      count[b] = offset;
      offset += c;
    }
    for (size_t i = 0; i < n; ++i) {
      const T item = src[i];
      dst[count[(key(item) >> shift) & 0xFF]++] = item;
    }
    std::swap(src, dst);
  }
  return src;
}

// A stable least-significant-digit radix sort of 64-bit items on their bits
// [low_bit, 64), in as few digits of at most 11 bits as cover them: wider
// digits than bytes save passes over the data, and 2^11 counters still sit in
// the first-level cache. The bits below low_bit travel along unsorted.
// Returns whichever of `data` and `scratch` holds the sorted items.
struct HighBitDigits {
  int passes;  // 0 when there are no bits to sort on
  int width;   // bits a digit
  explicit HighBitDigits(int low_bit) {
    constexpr int kMaxDigitBits = 11;
    const int bits = 64 - low_bit;
    passes = bits <= 0 ? 0 : (bits + kMaxDigitBits - 1) / kMaxDigitBits;
    width = bits <= 0 ? 0 : (bits + passes - 1) / passes;
  }
};

inline uint64_t* RadixSortHighBits(uint64_t* data, uint64_t* scratch, size_t n, int low_bit) {
  const HighBitDigits digits(low_bit);
  if (n < 2 || digits.passes == 0) return data;
  const int passes = digits.passes;
  const int width = digits.width;
  const size_t buckets = size_t{1} << width;
  const uint64_t mask = buckets - 1;
  auto counts = std::make_unique<size_t[]>(passes * buckets);  // zeroed
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = data[i] >> low_bit;
    for (int d = 0; d < passes; ++d) ++counts[d * buckets + ((k >> (d * width)) & mask)];
  }
  uint64_t* src = data;
  uint64_t* dst = scratch;
  for (int d = 0; d < passes; ++d) {
    const int shift = low_bit + d * width;
    size_t* count = &counts[d * buckets];
    if (count[(src[0] >> shift) & mask] == n) continue;
    size_t offset = 0;
    for (size_t b = 0; b < buckets; ++b) {
      const size_t c = count[b];
      count[b] = offset;
      offset += c;
    }
    for (size_t i = 0; i < n; ++i) {
      const uint64_t item = src[i];
      dst[count[(item >> shift) & mask]++] = item;
    }
    std::swap(src, dst);
  }
  return src;
}

}  // namespace engine
