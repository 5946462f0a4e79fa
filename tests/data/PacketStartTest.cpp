// A dataset's first bytes judged as the engine judges them: as the start of
// a binary packet, as the tool's CSV import asks before it reads a dataset
// file as text, and as the start of any packet, as the tool asks of a stream
// before it takes more of it.

#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/PacketStart.h"

namespace datatest {
namespace {

class PacketStartTest : public DataTest {};

TEST_F(PacketStartTest, TheBinaryFormsSignatureAndAStreamsRefusalAreTheEnginesJudgement) {
  const core::String file(dir / "xxx.cds");
  WriteDefaultPacket(file);
  const std::string packet = ReadText(file);
  ASSERT_GT(packet.size(), 64u);
  const struct {
    const char* name;
    std::string head;
    bool binary;
    bool refused;  // as the start of a stream
  } cases[] = {
      {"a packet's first 64 bytes", packet.substr(0, 64), true, false},
      {"its signature alone", packet.substr(0, 8), true, false},
      {"one byte short of it", packet.substr(0, 7), false, true},
      {"the XML form", "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\">", false, false},
      {"CSV text", "t1,name\n1,a\n", false, true},
      {"nothing", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> head(c.head.begin(), c.head.end());
    EXPECT_EQ(data::StartsAsBinaryPacket(head.data(), head.size()), c.binary);
    const std::string refusal = Failure([&] { data::CheckPacketStart(head.data(), head.size()); });
    EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
    if (!c.refused) continue;
    // The refusal is the one an open of a file holding just these bytes gives.
    const core::String start(dir / "start.cds");
    WriteText(start, c.head);
    EXPECT_EQ(refusal, Failure([&] { NewDataSet(start)->Open(); }));
  }
}

}  // namespace
}  // namespace datatest
