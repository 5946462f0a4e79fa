#pragma once
// A stable least-significant-digit radix sort on bytes [kFirst, kEnd) of a
// 64-bit key taken from each item. One pass counts every digit at once;
// digits that are the same in every item are skipped.

#include <cstddef>
#include <cstdint>
#include <cstring>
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

}  // namespace engine
