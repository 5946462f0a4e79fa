// A packet's memory given to the caller to fill (a file read before load):
// as large as asked, freed with release_packet, taken again from the blocks
// freed a moment ago, and refused with a status and a text, never a crash,
// for a size no memory holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "EngineTestUtil.h"

namespace {

using testsupport::Api;

constexpr size_t kMiB = size_t{1} << 20;

TEST(EngineNewPacketTest, GivesAWritableBlockOfTheSizeAskedThatComesBackOnceFreed) {
  // Nothing, a small block, one just below the pooled sizes, and one large
  // enough to be touched in on the cores when fresh.
  for (const size_t size : {size_t{0}, size_t{1}, 128 * size_t{1024} - 1, 64 * kMiB + 3}) {
    SCOPED_TRACE(size);
    uint8_t* block = nullptr;
    ASSERT_EQ(Api().new_packet(size, &block), CDS_OK) << Api().last_error();
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xC3, size);
    if (size != 0) {
      EXPECT_EQ(block[size - 1], 0xC3);
    }
    Api().release_packet(block);
  }
  // A large block freed is the one the next ask of its size gets: the read
  // of a file and the packets after it share memory already in place.
  uint8_t* first = nullptr;
  ASSERT_EQ(Api().new_packet(64 * kMiB, &first), CDS_OK) << Api().last_error();
  Api().release_packet(first);
  uint8_t* again = nullptr;
  ASSERT_EQ(Api().new_packet(64 * kMiB - 5, &again), CDS_OK) << Api().last_error();
  EXPECT_EQ(again, first);
  Api().release_packet(again);
}

TEST(EngineNewPacketTest, RefusesWhatCannotBeHadWithAStatusAndAText) {
  for (const size_t size : {SIZE_MAX, SIZE_MAX - kMiB, SIZE_MAX / 2}) {
    SCOPED_TRACE(size);
    uint8_t* block = reinterpret_cast<uint8_t*>(&block);  // must stay as it is
    uint8_t* const before = block;
    EXPECT_EQ(Api().new_packet(size, &block), CDS_NO_MEMORY);
    EXPECT_EQ(block, before);
    EXPECT_EQ(std::string(Api().last_error()), "Insufficient memory for this operation");
  }
  EXPECT_EQ(Api().new_packet(16, nullptr), CDS_INVALID_ARGUMENT);
  EXPECT_NE(std::string(Api().last_error()), "");
}

}  // namespace
