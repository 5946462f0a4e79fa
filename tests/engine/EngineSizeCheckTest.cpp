// The header-first size check: from a packet's first bytes and the size of
// the whole, a packet whose header declares another size is refused with
// the text the load gives, and so is one that starts neither form; the
// XML form is left to the load.

#include "EngineTestUtil.h"

namespace enginetest {
namespace {

std::string LoadError(const std::vector<uint8_t>& packet) {
  std::string error;
  EXPECT_EQ(Load(packet, &error), nullptr);
  return error;
}

TEST(EngineSizeCheckTest, ADeclaredSizeOtherThanTheFilesIsRefusedAsTheLoadRefusesIt) {
  DataPtr data = Create({{"t1", CDS_FT_INT32}});
  const std::vector<uint8_t> packet = Save(data.get(), CDS_FORM_BINARY);
  const std::vector<uint8_t> prefix(
      packet.begin(), packet.begin() + std::min<size_t>(packet.size(), CDS_SIZE_CHECK_PREFIX));
  EXPECT_EQ(Api().check_size(prefix.data(), prefix.size(), packet.size()), CDS_OK)
      << Api().last_error();

  for (const size_t size : {packet.size() - 1, packet.size() + 1, size_t{3} << 30}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> resized = packet;
    // The huge case is judged on the prefix alone; the load is shown one
    // byte over instead, whose text differs only in the size.
    resized.resize(std::min(size, packet.size() + 1));
    ASSERT_EQ(Api().check_size(prefix.data(), prefix.size(), size), CDS_CORRUPTION);
    std::string checked = Api().last_error();
    if (resized.size() == size) {
      EXPECT_EQ(checked, LoadError(resized));
    } else {
      EXPECT_NE(checked.find("the header gives a size of " + std::to_string(packet.size()) +
                             " bytes but the packet has " + std::to_string(size)),
                std::string::npos)
          << checked;
    }
  }
}

TEST(EngineSizeCheckTest, WhatDeclaresNoSizeIsLeftToTheLoad) {
  DataPtr data = Create({{"t1", CDS_FT_INT32}});
  const std::vector<uint8_t> xml = Save(data.get(), CDS_FORM_XML);
  EXPECT_EQ(Api().check_size(xml.data(), xml.size(), uint64_t{1} << 40), CDS_OK);
  const std::vector<uint8_t> binary = Save(data.get(), CDS_FORM_BINARY);
  // Too few bytes to hold the size, and no bytes at all (an empty file).
  EXPECT_EQ(Api().check_size(binary.data(), 20, 1 << 20), CDS_OK);
  EXPECT_EQ(Api().check_size(nullptr, 0, 0), CDS_OK);
}

// Bytes that start neither form are refused from the prefix, whatever size
// the file claims, with the text the load gives them.
TEST(EngineSizeCheckTest, WhatStartsNeitherFormIsRefusedFromItsFirstBytes) {
  std::vector<uint8_t> random(4096);
  uint32_t seed = 7;
  for (uint8_t& b : random) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  random[0] = 'x';
  std::vector<uint8_t> blanks(CDS_SIZE_CHECK_PREFIX, ' ');
  const std::string xmlStart = "<?xml version=\"1.0\"?>";
  blanks.insert(blanks.end(), xmlStart.begin(), xmlStart.end());
  const std::string junk = "not a packet";
  const std::vector<std::vector<uint8_t>> cases = {std::vector<uint8_t>(CDS_SIZE_CHECK_PREFIX, 0),
                                                   random, blanks,
                                                   std::vector<uint8_t>(junk.begin(), junk.end())};
  for (const std::vector<uint8_t>& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    const size_t prefix = std::min<size_t>(bytes.size(), CDS_SIZE_CHECK_PREFIX);
    for (const uint64_t size : {uint64_t{bytes.size()}, uint64_t{2} << 30, uint64_t{0}}) {
      ASSERT_EQ(Api().check_size(bytes.data(), prefix, size), CDS_CORRUPTION);
      EXPECT_EQ(Api().last_error(), LoadError(bytes));
    }
  }
}

// A binary packet cut anywhere short of its header and trailer is told by
// the size its header gives where the cut keeps that word, by the least
// size where it does not: the same text from every reader.
TEST(EngineSizeCheckTest, APacketCutShortIsWordedAsTheLoadWordsIt) {
  DataPtr data = Create({{"t1", CDS_FT_INT32}});
  const std::vector<uint8_t> packet = Save(data.get(), CDS_FORM_BINARY);
  for (const size_t size : {size_t{8}, size_t{23}, size_t{24}, size_t{60}, size_t{119}}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> cut(packet.begin(), packet.begin() + size);
    const std::string loaded = LoadError(cut);
    const std::string expected =
        size >= 24 ? "the header gives a size of " + std::to_string(packet.size()) +
                         " bytes but the packet has " + std::to_string(size)
                   : "fewer than its header and trailer";
    EXPECT_NE(loaded.find(expected), std::string::npos) << loaded;
    if (size >= 24) {
      ASSERT_EQ(Api().check_size(cut.data(), cut.size(), cut.size()), CDS_CORRUPTION);
      EXPECT_EQ(Api().last_error(), loaded);
    }
  }
}

}  // namespace
}  // namespace enginetest
