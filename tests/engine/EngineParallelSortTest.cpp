// The radix sorts shared among threads give the one-thread sort's result,
// ties in their order, for any number of threads and for keys that leave
// passes out; so does the order on a string field built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "dataset.h"
#include "ordering.h"
#include "packet_io.h"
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

TEST(EngineParallelSortTest, HighBitsSortGivesTheOneThreadSortForEveryTeam) {
  const size_t n = 3 * engine::kItemsPerHelper + 777;
  std::mt19937_64 random(11);
  std::vector<uint64_t> items(n);
  // Bits from 20 up are the key, four 11-bit digits of which the last is 0
  // in every item (a pass left out), with ties every few items; below them
  // the first place.
  for (size_t i = 0; i < n; ++i) items[i] = ((random() % 5000) << 41) | (random() & 0xF00000) | i;
  std::vector<uint64_t> data = items, scratch(n);
  uint64_t* one = engine::RadixSortHighBits(data.data(), scratch.data(), n, 20);
  const std::vector<uint64_t> expected(one, one + n);
  for (size_t i = 1; i < n; ++i) ASSERT_LE(expected[i - 1], expected[i]);
  for (unsigned threads : {2u, 3u, 8u}) {
    data = items;
    uint64_t* sorted =
        engine::ParallelRadixSortHighBits(data.data(), scratch.data(), n, 20, threads);
    EXPECT_TRUE(std::vector<uint64_t>(sorted, sorted + n) == expected) << "threads " << threads;
  }
}

// Half the strings share a prefix longer than the sort word keeps, so a run
// of ties crosses every member's stretch; the others make short runs that
// cross some. Nulls come first. For 1, 2, 3 and 8 threads the order is the
// stable order of the values.
TEST(EngineParallelSortTest, StringOrderIsTheOneThreadOrderForEveryTeam) {
  using namespace enginetest;
  const size_t n = 3 * engine::kItemsPerHelper + 4321;
  DataPtr d = Create({{"s", CDS_FT_STRING, 12}, {"w", CDS_FT_WIDESTRING, 6}});
  std::mt19937_64 random(3);
  for (size_t r = 0; r < n; ++r) {
    std::string s = r % 2 ? "kmnopq" : "";
    const size_t length = s.size() + 2 + random() % 3;
    while (s.size() < length) s += static_cast<char>('a' + random() % 4);
    std::string w;
    for (size_t i = 0, units = 1 + random() % 5; i < units; ++i) {
      w += static_cast<char>(random() % 3);
      w += static_cast<char>(random() % 2 ? 0x00 : 0x30);
    }
    Append(d.get(), {random() % 50 == 0 ? Null() : Bytes(s), Bytes(w)});
  }
  const std::vector<uint8_t> packet = Save(d.get(), CDS_FORM_BINARY);
  std::unique_ptr<engine::Dataset> loaded;
  ASSERT_TRUE(engine::LoadBinary(packet.data(), packet.size(), &loaded, 1).ok());
  for (size_t field : {size_t{0}, size_t{1}}) {
    const engine::Column& column = loaded->column(field);
    std::vector<uint32_t> want(n);
    std::iota(want.begin(), want.end(), 0u);
    std::stable_sort(want.begin(), want.end(), [&](uint32_t a, uint32_t b) {
      return engine::CompareSlots(column, a, b) < 0;
    });
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      engine::PooledVector<uint32_t> slots(n);
      std::iota(slots.begin(), slots.end(), 0u);
      engine::StableSortByColumn(column, &slots, threads);
      EXPECT_TRUE(std::equal(slots.begin(), slots.end(), want.begin()))
          << "field " << field << ", threads " << threads;
    }
  }
}

}  // namespace
