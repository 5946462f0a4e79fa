// The block pool's scratch: cut from a kept block and joined back to it, so
// a sort after a load takes the loaded packet's memory instead of more.
// And what the pool keeps: every block a steady cycle reuses, and no more
// than the data needs once it has shrunk.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "EngineTestUtil.h"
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

// A dataset of `records` records whose columns are pooled blocks.
enginetest::DataPtr Records(size_t records) {
  enginetest::DataPtr data = enginetest::Create(
      {{"t1", CDS_FT_INT32}, {"name", CDS_FT_STRING, 24}, {"amount", CDS_FT_FLOAT}});
  const std::string name = "twenty-four characters!!";
  for (size_t i = 0; i < records; ++i) {
    enginetest::Append(data.get(), {enginetest::Int(static_cast<int64_t>(i * 7919 % records)),
                                    enginetest::Bytes(name), enginetest::Double(0.5)});
  }
  EXPECT_EQ(enginetest::Api().merge_changes(data.get()), CDS_OK);
  return data;
}

// One command on an open dataset, as the dataset layer runs it: the close
// serializes twice (the first packet freed before the second is made) and
// releases the data; the open loads the held packet, frees it and orders.
enginetest::DataPtr Command(enginetest::DataPtr data) {
  const cds_api& api = enginetest::Api();
  uint8_t* written = nullptr;
  size_t size = 0;
  EXPECT_EQ(api.save(data.get(), CDS_FORM_BINARY, &written, &size), CDS_OK);
  api.release_packet(written);
  uint8_t* held = nullptr;
  EXPECT_EQ(api.save(data.get(), CDS_FORM_BINARY, &held, &size), CDS_OK);
  data.reset();
  cds_status status = CDS_OK;
  enginetest::DataPtr opened = testsupport::LoadPacket(held, size, &status);
  EXPECT_EQ(status, CDS_OK) << api.last_error();
  api.release_packet(held);
  const size_t t1 = 0;
  EXPECT_EQ(api.set_order(opened.get(), &t1, 1), CDS_OK);
  return opened;
}

TEST(EngineBlockPoolTest, ASteadyCycleReusesItsBlocksAndShrunkDataGivesThemBack) {
  PoolTrim();
  const size_t before = PoolMappedBytes();
  enginetest::DataPtr data = Records(200000);
  for (int i = 0; i < 2; ++i) data = Command(std::move(data));  // the blocks a cycle needs
  const size_t steady = PoolMappedBytes();
  ASSERT_GT(steady, before + 4 * kMiB) << "the columns should be pooled blocks";
  for (int i = 0; i < 4; ++i) {
    data = Command(std::move(data));
    EXPECT_EQ(PoolMappedBytes(), steady) << "a steady cycle mapped or let go blocks, cycle " << i;
  }
  const size_t keptWhileSteady = PoolKeptBytes();
  EXPECT_GT(keptWhileSteady, 0u) << "a steady cycle keeps the blocks it reuses";

  // The data shrinks to a few records; within two commands the pool keeps
  // nothing of the larger data's blocks.
  data = Records(10);
  for (int i = 0; i < 2; ++i) data = Command(std::move(data));
  EXPECT_EQ(PoolKeptBytes(), 0u);
  EXPECT_EQ(PoolMappedBytes(), before);
  data.reset();
  PoolTrim();
}

}  // namespace
}  // namespace engine
