// A packet read in pieces: probe_packet gives what load gives for the
// fields, parameters and properties without reading the records, and
// check_packet accepts exactly the packets load accepts, with load's text,
// whatever the size of the pieces the reader hands over.
#include <algorithm>
#include <random>

#include "EngineTestUtil.h"
#include "PacketVersions.h"
#include "packet_format.h"

namespace enginetest {
namespace {

namespace fmt = engine::format;
using Packet = std::vector<uint8_t>;

// Hands out a packet `piece` bytes at a time; fails past `fail_at`.
struct Reader {
  const Packet* packet;
  size_t piece = 7;
  size_t fail_at = SIZE_MAX;
  size_t pos = 0;

  static int Read(void* context, void* buffer, size_t size, size_t* got) {
    auto* r = static_cast<Reader*>(context);
    if (r->pos >= r->fail_at) return 5;
    const size_t n = std::min({size, r->piece, r->packet->size() - r->pos});
    std::memcpy(buffer, r->packet->data() + r->pos, n);
    r->pos += n;
    *got = n;
    return 0;
  }
};

uint64_t RecordsOffset(const Packet& p) {
  uint64_t offset = 0;
  std::memcpy(&offset, p.data() + fmt::kOffDirectory + fmt::kRecords * fmt::kSectionEntrySize, 8);
  return offset;
}

// check_packet's verdict: "" when it takes the packet, else its text.
std::string Check(const Packet& p, size_t piece, cds_status* status = nullptr) {
  Reader reader{&p, piece};
  cds_packet_summary summary{};
  const cds_status s = Api().check_packet(Reader::Read, &reader, p.size(), &summary);
  if (status) *status = s;
  return s == CDS_OK ? std::string() : testsupport::LastError();
}

std::string Describe(const cds_data* d) {
  std::string text;
  size_t fields = 0;
  EXPECT_EQ(Api().field_count(d, &fields), CDS_OK);
  for (size_t f = 0; f < fields; ++f) {
    cds_field_info info{};
    EXPECT_EQ(Api().field_info(d, f, &info), CDS_OK);
    text += std::string(info.name, info.name_size) + ":" + std::to_string(info.type) + "/" +
            std::to_string(info.size) + "/" + std::to_string(info.flags) + "{";
    size_t props = 0;
    EXPECT_EQ(Api().field_prop_count(d, f, &props), CDS_OK);
    for (size_t i = 0; i < props; ++i) {
      const char* name = nullptr;
      size_t size = 0;
      cds_value v{};
      EXPECT_EQ(Api().field_prop_at(d, f, i, &name, &size, &v), CDS_OK);
      text += std::string(name, size) + "=" + Show(v) + ";";
    }
    text += "} ";
  }
  size_t params = 0;
  EXPECT_EQ(Api().param_count(d, &params), CDS_OK);
  for (size_t i = 0; i < params; ++i) {
    const char* name = nullptr;
    size_t size = 0;
    cds_value v{};
    EXPECT_EQ(Api().param_at(d, i, &name, &size, &v), CDS_OK);
    text += std::string(name, size) + "=" + Show(v) + ";";
  }
  return text;
}

TEST(EnginePacketProbeTest, ProbeGivesTheDescriptionAndCountsWithoutTheRecords) {
  for (const Packet& p : {ValidPacket(), testsupport::ToSlotStrings(ValidPacket())}) {
    DataPtr loaded = Load(p);
    ASSERT_TRUE(loaded);
    // The reader fails at the first byte of the records: the probe never
    // asks for them.
    Reader reader{&p, 5, RecordsOffset(p)};
    cds_data* probed = nullptr;
    cds_packet_summary summary{};
    ASSERT_EQ(Api().probe_packet(Reader::Read, &reader, p.size(), &probed, &summary), CDS_OK)
        << Api().last_error();
    DataPtr owned(probed);
    EXPECT_EQ(Describe(probed), Describe(loaded.get()));
    EXPECT_EQ(Count(probed), 0u);
    size_t changes = 0;
    EXPECT_EQ(Api().change_count(loaded.get(), &changes), CDS_OK);
    EXPECT_EQ(summary.form, CDS_FORM_BINARY);
    EXPECT_EQ(summary.size, p.size());
    EXPECT_EQ(summary.records, Count(loaded.get()));
    EXPECT_EQ(summary.changes, changes);
    EXPECT_GT(summary.rows, summary.records);  // the log's before-images
    EXPECT_EQ(summary.version, p[fmt::kOffVersion]);
  }
}

TEST(EnginePacketProbeTest, CheckAcceptsWhatLoadAcceptsWithLoadsText) {
  const Packet valid = ValidPacket();
  EXPECT_EQ(Check(valid, 1), "");
  EXPECT_EQ(Check(testsupport::ToSlotStrings(valid), 3), "");
  std::mt19937 rng(7);
  int refused = 0;
  // Every byte past the magic changed in turn, checksum fixed, and pieces
  // of sizes that split every structure somewhere.
  for (const Packet& base : {valid, testsupport::ToSlotStrings(valid)}) {
    for (size_t at = 8; at + fmt::kTrailerSize < base.size(); ++at) {
      Packet p = base;
      p[at] = static_cast<uint8_t>(p[at] ^ (1u << (rng() % 8)));
      if (rng() % 4 == 0) p[at] = 0xFF;
      testsupport::FixChecksum(p);
      std::string error;
      DataPtr d = Load(p, &error);
      const std::string checked = Check(p, 1 + rng() % 64);
      if (d) {
        EXPECT_EQ(checked, "") << "byte " << at;
        continue;
      }
      ++refused;
      ASSERT_NE(checked, "") << "byte " << at << ": load refuses: " << error;
      // Read in order, the check cannot look ahead: a damaged directory in
      // the header may be told by another of its faults (load looks at
      // every section's padding first), and a memo offset past the values
      // at another row (load reads the last offset first). Every other
      // text is load's.
      if (at >= fmt::kHeaderSize &&
          error.find("is out of order or past the values") == std::string::npos) {
        EXPECT_EQ(checked, error) << "byte " << at;
      }
    }
  }
  EXPECT_GT(refused, 100);
}

TEST(EnginePacketProbeTest, TruncationsChecksumsAndOtherFormsAreTold) {
  const Packet valid = ValidPacket();
  for (size_t size : {size_t{0}, size_t{5}, size_t{100}, valid.size() / 2, valid.size() - 1}) {
    Packet p(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size));
    std::string error;
    cds_status status = CDS_OK;
    DataPtr d = Load(p, &error, &status);
    ASSERT_FALSE(d);
    const std::string checked = Check(p, 13, &status);
    // No bytes: the caller loads it whole and load says why. Any other
    // cut has load's text, the one of a packet cut short.
    if (size == 0) {
      EXPECT_EQ(status, CDS_UNSUPPORTED);
    } else {
      EXPECT_EQ(status, CDS_CORRUPTION);
      EXPECT_EQ(checked, error);
    }
  }
  Packet damaged = valid;
  damaged[valid.size() - fmt::kTrailerSize] ^= 0x10;
  EXPECT_NE(Check(damaged, 64).find("checksum mismatch"), std::string::npos);

  DataPtr d = AllTypeData();
  const Packet xml = Save(d.get(), CDS_FORM_XML);
  cds_status status = CDS_OK;
  Check(xml, 64, &status);
  EXPECT_EQ(status, CDS_UNSUPPORTED);
  Reader failing{&valid, 64, 200};
  cds_packet_summary summary{};
  EXPECT_EQ(Api().check_packet(Reader::Read, &failing, valid.size(), &summary), CDS_UNSUPPORTED);
}

// Counts the sections cannot hold are refused by the probe, which reads
// no record, with the text of the whole read: so a description never shows
// a count its own header contradicts.
TEST(EnginePacketProbeTest, ProbeRefusesCountsTheSectionsCannotHold) {
  struct Case {
    size_t offset;
    uint32_t value;
    const char* text;
    bool smallOnly;  // a records section smaller than the bitmap
  };
  const Case cases[] = {
      {fmt::kOffLogCount, 0xFFFFFFFFu, "log section of ", false},
      {fmt::kOffRowCount, 1u << 31, "null bitmap of 268435456 bytes at offset ", false},
      {fmt::kOffRowCount, 1000, "null bitmap of 128 bytes at offset ", true},
  };
  DataPtr small = Create({{"t1", CDS_FT_INT32}, {"s", CDS_FT_STRING, 10}});
  Append(small.get(), {Int(1), Bytes("a")});
  const Packet smallPacket = Save(small.get(), CDS_FORM_BINARY);
  for (const Packet& base : {smallPacket, ValidPacket()}) {
    for (const Case& c : cases) {
      if (c.smallOnly && base != smallPacket) continue;
      SCOPED_TRACE(c.offset * 1000 + c.value);
      Packet p = base;
      std::memcpy(p.data() + c.offset, &c.value, sizeof c.value);
      testsupport::FixChecksum(p);
      std::string error;
      ASSERT_FALSE(Load(p, &error));
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
      Reader reader{&p, 64, RecordsOffset(p)};
      cds_data* probed = nullptr;
      cds_packet_summary summary{};
      ASSERT_EQ(Api().probe_packet(Reader::Read, &reader, p.size(), &probed, &summary),
                CDS_CORRUPTION);
      EXPECT_EQ(testsupport::LastError(), error);
    }
  }
}

TEST(EnginePacketProbeTest, VersionOneTableEndsBeforeThePieceReaders) {
  const cds_api* v1 = cds_get_api(1);
  ASSERT_NE(v1, nullptr);
  EXPECT_EQ(v1->version, 1u);
  EXPECT_EQ(v1->size, offsetof(cds_api, probe_packet));
  EXPECT_EQ(v1->load, Api().load);
  EXPECT_EQ(Api().size, sizeof(cds_api));
}

}  // namespace
}  // namespace enginetest
