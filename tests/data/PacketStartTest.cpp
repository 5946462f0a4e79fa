// A file's first bytes judged as the start of a binary packet, as the
// tool's CSV import asks before it reads a dataset file as text.

#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/PacketProbe.h"

namespace datatest {
namespace {

class PacketStartTest : public DataTest {};

TEST_F(PacketStartTest, OnlyTheBinaryFormsSignatureCounts) {
  const core::String file(dir / "xxx.cds");
  WriteDefaultPacket(file);
  const std::string packet = ReadText(file);
  ASSERT_GT(packet.size(), 64u);
  const struct {
    const char* name;
    std::string head;
    bool binary;
  } cases[] = {
      {"a packet's first 64 bytes", packet.substr(0, 64), true},
      {"its signature alone", packet.substr(0, 8), true},
      {"one byte short of it", packet.substr(0, 7), false},
      {"the XML form", "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\">", false},
      {"CSV text", "t1,name\n1,a\n", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> head(c.head.begin(), c.head.end());
    EXPECT_EQ(data::StartsAsBinaryPacket(head.data(), head.size()), c.binary);
  }
}

}  // namespace
}  // namespace datatest
