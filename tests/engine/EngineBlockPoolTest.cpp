// The block pool's scratch: cut from a kept block and joined back to it, so
// a sort after a load takes the loaded packet's memory instead of more.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "block_pool.h"

namespace engine {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

bool Inside(const void* piece, size_t size, const void* block, size_t capacity) {
  const auto* p = static_cast<const uint8_t*>(piece);
  const auto* b = static_cast<const uint8_t*>(block);
  return p >= b && p + size <= b + capacity;
}

TEST(EngineBlockPoolTest, ScratchIsCutFromAKeptBlockThatIsWholeAgainAfterwards) {
  for (const bool firstPieceFirst : {true, false}) {
    SCOPED_TRACE(firstPieceFirst ? "freed in the order taken" : "freed in reverse");
    PoolTrim();
    size_t capacity = 0;
    void* packet = PoolAllocate(64 * kMiB, &capacity);
    PoolFree(packet, capacity);
    const size_t mapped = PoolMappedBytes();

    size_t first = 0;
    size_t second = 0;
    void* a = PoolAllocateScratch(8 * kMiB, &first);
    void* b = PoolAllocateScratch(8 * kMiB + 1, &second);
    EXPECT_EQ(PoolMappedBytes(), mapped) << "scratch mapped memory of its own";
    ASSERT_GE(first, 8 * kMiB);
    ASSERT_GE(second, 8 * kMiB + 1);
    EXPECT_TRUE(Inside(a, first, packet, capacity));
    EXPECT_TRUE(Inside(b, second, packet, capacity));
    EXPECT_TRUE(static_cast<uint8_t*>(a) + first <= b || static_cast<uint8_t*>(b) + second <= a)
        << "the pieces overlap";
    std::memset(a, 0xA5, first);
    std::memset(b, 0x5A, second);

    if (!firstPieceFirst) std::swap(a, b), std::swap(first, second);
    PoolFreeScratch(a, first);
    PoolFreeScratch(b, second);
    size_t again = 0;
    void* whole = PoolAllocate(64 * kMiB, &again);
    EXPECT_EQ(whole, packet);
    EXPECT_EQ(again, capacity);
    EXPECT_EQ(PoolMappedBytes(), mapped);
    PoolFree(whole, again);
  }
  PoolTrim();
}

TEST(EngineBlockPoolTest, ScratchThatHadToBeMappedIsUnmappedWhenFreed) {
  PoolTrim();
  const size_t before = PoolMappedBytes();
  size_t capacity = 0;
  void* scratch = PoolAllocateScratch(8 * kMiB, &capacity);
  EXPECT_EQ(PoolMappedBytes(), before + capacity);
  std::memset(scratch, 1, capacity);
  PoolFreeScratch(scratch, capacity);
  EXPECT_EQ(PoolMappedBytes(), before);
}

}  // namespace
}  // namespace engine
