// The header-first size check: from a packet's first bytes and the size of
// the whole, a packet whose header declares another size is refused with
// the text the load gives; anything else is left to the load.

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
  // Too few bytes to hold the size, and bytes that are no packet at all.
  EXPECT_EQ(Api().check_size(binary.data(), 20, 1 << 20), CDS_OK);
  const std::string junk = "not a packet";
  EXPECT_EQ(Api().check_size(junk.data(), junk.size(), 1 << 20), CDS_OK);
}

}  // namespace
}  // namespace enginetest
