#pragma once
// RadixSort (radix_sort.h) shared among the cores the process may use: in
// every pass each thread counts the digits of its own stretch, and then
// puts its items in place from where the threads before it end for each
// digit, so the sort stays stable and its result is RadixSort's for any
// number of threads.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "radix_sort.h"
#include "thread_team.h"

namespace engine {

// Below this many items a thread, a helper costs more than it saves.
inline constexpr size_t kItemsPerHelper = size_t{1} << 18;

// How many threads a pass over `n` items is worth, of `threads`.
inline unsigned TeamFor(size_t n, unsigned threads) {
  const size_t worth = n / kItemsPerHelper;
  return static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>(threads, worth)));
}

template <int kFirst, int kEnd, typename T, typename KeyFn>
T* ParallelRadixSort(T* data, T* scratch, size_t n, KeyFn key, unsigned threads) {
  const unsigned team = TeamFor(n, threads);
  if (team <= 1) return RadixSort<kFirst, kEnd>(data, scratch, n, key);
  std::vector<std::array<size_t, 256>> counts(team);
  T* src = data;
  T* dst = scratch;
  for (int d = kFirst; d < kEnd; ++d) {
    const int shift = 8 * d;
    RunTeam(team, [&](unsigned t) {
      std::array<size_t, 256>& count = counts[t];
      count.fill(0);
      const size_t end = StretchEnd(n, team, t);
      for (size_t i = StretchBegin(n, team, t); i < end; ++i)
        ++count[(key(src[i]) >> shift) & 0xFF];
    });
    // A digit every item shares moves nothing: the pass is skipped, as
    // RadixSort skips it.
    const size_t first_digit = (key(src[0]) >> shift) & 0xFF;
    size_t sharing = 0;
    for (unsigned t = 0; t < team; ++t) sharing += counts[t][first_digit];
    if (sharing == n) continue;
    size_t offset = 0;
    for (int b = 0; b < 256; ++b) {
      for (unsigned t = 0; t < team; ++t) {
        const size_t c = counts[t][b];
        counts[t][b] = offset;
        offset += c;
      }
    }
    RunTeam(team, [&](unsigned t) {
      std::array<size_t, 256>& next = counts[t];
      const size_t end = StretchEnd(n, team, t);
      for (size_t i = StretchBegin(n, team, t); i < end; ++i) {
        const T item = src[i];
        dst[next[(key(item) >> shift) & 0xFF]++] = item;
      }
    });
    std::swap(src, dst);
  }
  return src;
}

// RadixSortHighBits (radix_sort.h) shared the same way: its result for any
// number of threads.
inline uint64_t* ParallelRadixSortHighBits(uint64_t* data, uint64_t* scratch, size_t n, int low_bit,
                                           unsigned threads) {
  const unsigned team = TeamFor(n, threads);
  const HighBitDigits digits(low_bit);
  if (team <= 1 || digits.passes == 0) return RadixSortHighBits(data, scratch, n, low_bit);
  const size_t buckets = size_t{1} << digits.width;
  const uint64_t mask = buckets - 1;
  std::vector<size_t> counts(team * buckets);
  uint64_t* src = data;
  uint64_t* dst = scratch;
  for (int d = 0; d < digits.passes; ++d) {
    const int shift = low_bit + d * digits.width;
    RunTeam(team, [&](unsigned t) {
      size_t* count = &counts[t * buckets];
      std::fill(count, count + buckets, size_t{0});
      const size_t end = StretchEnd(n, team, t);
      for (size_t i = StretchBegin(n, team, t); i < end; ++i) ++count[(src[i] >> shift) & mask];
    });
    const size_t first_digit = (src[0] >> shift) & mask;
    size_t sharing = 0;
    for (unsigned t = 0; t < team; ++t) sharing += counts[t * buckets + first_digit];
    if (sharing == n) continue;
    size_t offset = 0;
    for (size_t b = 0; b < buckets; ++b) {
      for (unsigned t = 0; t < team; ++t) {
        const size_t c = counts[t * buckets + b];
        counts[t * buckets + b] = offset;
        offset += c;
      }
    }
    RunTeam(team, [&](unsigned t) {
      size_t* next = &counts[t * buckets];
      const size_t end = StretchEnd(n, team, t);
      for (size_t i = StretchBegin(n, team, t); i < end; ++i) {
        const uint64_t item = src[i];
        dst[next[(item >> shift) & mask]++] = item;
      }
    });
    std::swap(src, dst);
  }
  return src;
}

}  // namespace engine
