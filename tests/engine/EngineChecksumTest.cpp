// The packet's checksum: whichever way the processor allows (folding, the
// crc32 instruction, the table), the value is the one the table gives, for
// every length, alignment and starting value, and continuing over pieces
// gives the value of the whole, as does joining pieces checksummed apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "crc32c.h"

namespace engine {
namespace {

std::vector<uint8_t> RandomBytes(size_t size) {
  std::mt19937 random(20261226);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

TEST(EngineChecksumTest, GivesTheCastagnoliCheckValue) {
  const char text[] = "123456789";
  EXPECT_EQ(Crc32c(0, text, 9), 0xE3069283u);
  EXPECT_EQ(Crc32cPortable(0, text, 9), 0xE3069283u);
}

TEST(EngineChecksumTest, EveryLengthAlignmentAndStartGivesTheTablesValue) {
  const std::vector<uint8_t> bytes = RandomBytes(300000);
  // Around the folding's 256-byte steps and its 512-byte threshold, and
  // long enough for many steps.
  const size_t sizes[] = {0,   1,   7,    8,    255,   256,   511,   512,         513,   767,
                          768, 769, 1024, 4095, 12288, 12289, 65536, 65536 + 200, 299990};
  const uint32_t starts[] = {0, 0xFFFFFFFFu, 0x9E3779B9u};
  for (size_t size : sizes) {
    for (size_t offset = 0; offset < 4; ++offset) {
      for (uint32_t start : starts) {
        SCOPED_TRACE("size " + std::to_string(size) + ", offset " + std::to_string(offset) +
                     ", start " + std::to_string(start));
        EXPECT_EQ(Crc32c(start, bytes.data() + offset, size),
                  Crc32cPortable(start, bytes.data() + offset, size));
      }
    }
  }
}

TEST(EngineChecksumTest, ContinuingOverPiecesGivesTheWholesValue) {
  const std::vector<uint8_t> bytes = RandomBytes(200000);
  const uint32_t whole = Crc32cPortable(0, bytes.data(), bytes.size());
  for (size_t piece : {size_t{1000}, size_t{4096}, size_t{65536}, size_t{70001}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    uint32_t crc = 0;
    for (size_t at = 0; at < bytes.size(); at += piece)
      crc = Crc32c(crc, bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(crc, whole);
  }
}

// Pieces checksummed apart, each from 0, and joined in order give the
// whole's value: empty pieces, one byte, and pieces of every size order.
TEST(EngineChecksumTest, JoiningPiecesChecksummedApartGivesTheWholesValue) {
  const std::vector<uint8_t> bytes = RandomBytes(200000);
  const uint32_t whole = Crc32cPortable(0, bytes.data(), bytes.size());
  for (size_t cut : {size_t{0}, size_t{1}, size_t{3}, size_t{512}, size_t{65537}, size_t{199999},
                     bytes.size()}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const uint32_t a = Crc32c(0, bytes.data(), cut);
    const uint32_t b = Crc32c(0, bytes.data() + cut, bytes.size() - cut);
    EXPECT_EQ(Crc32cJoin(a, b, bytes.size() - cut), whole);
  }
  uint32_t crc = 0;
  for (size_t at = 0; at < bytes.size(); at += 30011) {
    const size_t size = std::min<size_t>(30011, bytes.size() - at);
    crc = Crc32cJoin(crc, Crc32c(0, bytes.data() + at, size), size);
  }
  EXPECT_EQ(crc, whole);
}

}  // namespace
}  // namespace engine
