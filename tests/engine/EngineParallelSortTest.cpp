// The radix sort shared among threads gives the one-thread sort's result,
// ties in their order, for any number of threads and for keys that leave
// passes out.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "parallel_radix_sort.h"

namespace {

// Items whose low 32 bits are their first place, so that a tie out of its
// order shows.
std::vector<uint64_t> Items(size_t n, uint64_t key_mask, uint64_t key_fixed) {
  std::mt19937_64 random(7);
  std::vector<uint64_t> items(n);
  for (size_t i = 0; i < n; ++i) {
    items[i] = ((((random() & key_mask) | key_fixed) << 32) & ~uint64_t{0xFFFFFFFF}) | i;
  }
  return items;
}

TEST(EngineParallelSortTest, GivesTheOneThreadSortForEveryTeam) {
  const size_t n = 3 * engine::kItemsPerHelper + 12345;  // uneven stretches
  const struct {
    const char* name;
    uint64_t mask, fixed;
  } cases[] = {
      {"every digit varies", 0xFFFFFFFF, 0},
      {"many ties", 0xFF, 0},
      {"a shared middle digit", 0xFF00FF, 0x5500},
      {"one key", 0, 0x12345678},
  };
  const auto key = [](uint64_t v) { return v; };
  for (const auto& c : cases) {
    const std::vector<uint64_t> items = Items(n, c.mask, c.fixed);
    std::vector<uint64_t> data = items, scratch(n);
    const std::vector<uint64_t> expected = [&] {
      uint64_t* sorted = engine::RadixSort<4, 8>(data.data(), scratch.data(), n, key);
      return std::vector<uint64_t>(sorted, sorted + n);
    }();
    for (size_t i = 1; i < n; ++i) {
      ASSERT_LE(expected[i - 1], expected[i]) << c.name;  // ties in first-place order too
    }
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      data = items;
      uint64_t* sorted =
          engine::ParallelRadixSort<4, 8>(data.data(), scratch.data(), n, key, threads);
      EXPECT_TRUE(std::vector<uint64_t>(sorted, sorted + n) == expected);
    }
  }
}

}  // namespace
