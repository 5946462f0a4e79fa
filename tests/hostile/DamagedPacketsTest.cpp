// Damaged packets from valid seeds of every field type and both forms: each
// is refused with the engine's text, or accepted and round-trips; none
// crashes, trips a sanitizer, hangs past a second or allocates beyond a
// small multiple of its size. One test per damage class, so CTest runs the
// classes side by side.
//
// CDS_HOSTILE_CASE="<seed index>/<class>/<index>" replays one case alone;
// with CDS_HOSTILE_DUMP=<file> its bytes are written there too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AllocMeter.h"
#include "CaseGuard.h"
#include "Damage.h"
#include "EngineApi.h"
#include "Seeds.h"
#include "Snapshot.h"
#include "Verdict.h"

namespace hostile {

using testsupport::Api;
using testsupport::LastError;
using testsupport::Snapshot;

namespace {

constexpr double kHangSeconds = 1.0;
constexpr unsigned kWatchdogSeconds = 20;

struct Tally {
  size_t tried = 0, refused = 0, round_tripped = 0, faults = 0;
  size_t largest_peak = 0;
  double slowest = 0;
};

struct Only {
  bool set = false;
  size_t seed = 0;
  std::string cls;
  size_t index = 0;
};

Only ParseOnly() {
  Only only;
  const char* text = std::getenv("CDS_HOSTILE_CASE");
  if (text == nullptr || *text == '\0') return only;
  char cls[64] = {};
  if (std::sscanf(text, "%zu/%63[^/]/%zu", &only.seed, cls, &only.index) == 3) {
    only.set = true;
    only.cls = cls;
  }
  return only;
}

// One shard: a damage class on the seeds of one form.
struct Shard {
  DamageClass cls;
  cds_packet_form form;
};

std::vector<Shard> AllShards() {
  std::vector<Shard> shards;
  for (DamageClass cls : kAllClasses) {
    if (cls != DamageClass::kXmlMarkup) shards.push_back({cls, CDS_FORM_BINARY});
    if (cls != DamageClass::kChecksum) shards.push_back({cls, CDS_FORM_XML});
  }
  return shards;
}

std::string ShardName(const Shard& shard) {
  return std::string(ClassName(shard.cls)) + (shard.form == CDS_FORM_BINARY ? "_bin" : "_xml");
}

void DumpIfAsked(const std::vector<uint8_t>& packet) {
  const char* path = std::getenv("CDS_HOSTILE_DUMP");
  if (path == nullptr || *path == '\0') return;
  if (FILE* out = std::fopen(path, "wb")) {
    std::fwrite(packet.data(), 1, packet.size(), out);
    std::fclose(out);
  }
}

void PrintTo(const Shard& shard, std::ostream* out) { *out << ShardName(shard); }

class DamagedPacketsTest : public ::testing::TestWithParam<Shard> {};

TEST_P(DamagedPacketsTest, AreRefusedOrRoundTrip) {
  InstallCaseGuard();
  const DamageClass cls = GetParam().cls;
  const Only only = ParseOnly();
  if (only.set && only.cls != ClassName(cls)) GTEST_SKIP() << "another class was asked for";
  const std::vector<Seed>& seeds = Seeds();
  Tally tally;
  for (size_t s = 0; s < seeds.size(); ++s) {
    if (only.set && s != only.seed) continue;
    if (seeds[s].form != GetParam().form) continue;
    ForEachCase(s, cls, [&](size_t index, const std::vector<uint8_t>& packet) {
      if (only.set && index != only.index) return true;
      if (only.set) DumpIfAsked(packet);
      EnterCase(seeds[s].name.c_str(), ClassName(cls), index, kWatchdogSeconds);
      Verdict v = Judge(packet);
      LeaveCase();
      if (v.kind != Verdict::kFault && v.seconds > kHangSeconds) {
        v.kind = Verdict::kFault;
        v.detail = "took " + std::to_string(v.seconds) + " s";
      }
      ++tally.tried;
      tally.largest_peak = std::max(tally.largest_peak, v.peak_heap);
      tally.slowest = std::max(tally.slowest, v.seconds);
      switch (v.kind) {
        case Verdict::kRefused:
          ++tally.refused;
          break;
        case Verdict::kRoundTripped:
          ++tally.round_tripped;
          break;
        case Verdict::kFault:
          if (++tally.faults <= 25) {
            ADD_FAILURE() << "case " << s << "/" << ClassName(cls) << "/" << index << " (seed "
                          << seeds[s].name << ", " << packet.size() << " bytes): " << v.detail;
          }
          break;
      }
      return v.kind == Verdict::kRefused;
    });
  }
  std::printf(
      "damaged packets, %s: tried %zu, refused %zu, accepted and round-tripped %zu, "
      "faults %zu; largest heap peak of a load %zu bytes, slowest case %.3f s\n",
      ShardName(GetParam()).c_str(), tally.tried, tally.refused, tally.round_tripped, tally.faults,
      tally.largest_peak, tally.slowest);
  EXPECT_EQ(tally.faults, 0u);
  if (!only.set) {
    EXPECT_GT(tally.tried, 0u) << "the class made no case from any seed";
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, DamagedPacketsTest, ::testing::ValuesIn(AllShards()),
                         [](const ::testing::TestParamInfo<Shard>& info) {
                           return ShardName(info.param);
                         });

// The seeds themselves: valid, every field type present in both forms, a
// change log in each, and the two forms of a seed hold the same data.
TEST(SeedsTest, AreValidAndCoverEveryTypeAndForm) {
  const std::vector<Seed>& seeds = Seeds();
  const cds_api& api = Api();
  uint32_t types_seen[2] = {0, 0};
  std::string snapshots[2][64];
  size_t per_form[2] = {0, 0};
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.name);
    const Verdict v = Judge(seed.bytes);
    EXPECT_EQ(v.kind, Verdict::kRoundTripped) << v.detail;
    cds_data* data = nullptr;
    cds_status status = CDS_OK;
    ASSERT_EQ(api.load(seed.bytes.data(), seed.bytes.size(), &data, &status), CDS_CREATE_OK);
    ASSERT_NE(data, nullptr) << LastError();
    size_t fields = 0, changes = 0, records = 0;
    ASSERT_EQ(api.field_count(data, &fields), CDS_OK);
    ASSERT_EQ(api.change_count(data, &changes), CDS_OK);
    ASSERT_EQ(api.record_count(data, &records), CDS_OK);
    if (records > 0) {
      EXPECT_GT(changes, 0u) << "a seed with records carries no change log";
    }
    for (size_t f = 0; f < fields; ++f) {
      cds_field_info info{};
      ASSERT_EQ(api.field_info(data, f, &info), CDS_OK);
      types_seen[seed.form] |= 1u << info.type;
    }
    std::string error;
    ASSERT_TRUE(Snapshot(data, snapshots[seed.form][per_form[seed.form]++], error)) << error;
    api.release_data(data);
  }
  const uint32_t every_type = ((1u << (CDS_FT_BLOB + 1)) - 1) & ~1u;
  EXPECT_EQ(types_seen[CDS_FORM_BINARY], every_type);
  EXPECT_EQ(types_seen[CDS_FORM_XML], every_type);
  ASSERT_EQ(per_form[0], per_form[1]);
  for (size_t k = 0; k < per_form[0]; ++k)
    EXPECT_EQ(snapshots[0][k], snapshots[1][k]) << "seed " << k;
}

// The heap meter really counts what the engine allocates; without it the
// allocation cap above would pass whatever the engine did.
TEST(AllocMeterTest, SeesTheEnginesAllocations) {
  const Seed& wide = Seeds().back();
  AllocMeter::Start();
  cds_data* data = nullptr;
  cds_status status = CDS_OK;
  ASSERT_EQ(Api().load(wide.bytes.data(), wide.bytes.size(), &data, &status), CDS_CREATE_OK);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(AllocMeter::Active());
  EXPECT_GT(AllocMeter::PeakSinceStart(), wide.bytes.size() / 4);
  Api().release_data(data);
}

}  // namespace
}  // namespace hostile

namespace hostile {
namespace {

// The XML form refuses any document type declaration, and with it every
// entity declaration, whatever it declares: nothing is expanded or fetched.
TEST(XmlFormTest, RefusesDocumentTypeDeclarations) {
  const Seed* xml = nullptr;
  for (const Seed& seed : Seeds())
    if (seed.form == CDS_FORM_XML && seed.name == "all_types.xml") xml = &seed;
  ASSERT_NE(xml, nullptr);
  const std::string text(xml->bytes.begin(), xml->bytes.end());
  const size_t root = text.find("<datapacket");
  ASSERT_NE(root, std::string::npos);
  const char* const declarations[] = {
      "<!DOCTYPE datapacket>",
      "<!DOCTYPE datapacket [<!ENTITY a \"aaaa\">]>",
      "<!DOCTYPE datapacket [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>",
      "<!DOCTYPE datapacket [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/x\"> %p;]>",
      "<!DOCTYPE datapacket SYSTEM \"http://127.0.0.1:1/x.dtd\">",
      "<!DOCTYPE datapacket [<!ENTITY l0 \"ha\"><!ENTITY l1 \"&l0;&l0;\"><!ENTITY l2 "
      "\"&l1;&l1;\">]>",
  };
  for (const char* declaration : declarations) {
    SCOPED_TRACE(declaration);
    std::string damaged = text;
    damaged.insert(root, declaration);
    const Verdict v = Judge(std::vector<uint8_t>(damaged.begin(), damaged.end()));
    EXPECT_EQ(v.kind, Verdict::kRefused) << v.detail;
  }
}

}  // namespace
}  // namespace hostile

namespace hostile {
namespace {

// The process's mapped memory (VmSize). The engine takes large blocks
// straight from the system, where the heap meter does not see them.
size_t MappedBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  size_t kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmSize: %zu kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib * 1024;
}

// A string takes its length in memory, not its field's declared size, so a
// short document that declares wide fields stays short in memory: 200 rows
// of 64 empty strings of the largest size are about 52 KB of text, and
// would be 800 MiB of slots as wide as the fields.
TEST(XmlFormTest, EmptyValuesCannotBlowUpMemory) {
  constexpr size_t kFields = 64, kSize = 65535;
  std::string text = "<?xml version=\"1.0\"?><datapacket version=\"1\"><fields>";
  for (size_t f = 0; f < kFields; ++f) {
    text += "<field name=\"f" + std::to_string(f) + "\" type=\"string\" size=\"" +
            std::to_string(kSize) + "\" precision=\"0\" flags=\"0\"/>";
  }
  constexpr size_t kRows = 200;
  text += "</fields><rows records=\"" + std::to_string(kRows) + "\">";
  for (size_t r = 0; r < kRows; ++r) {
    text += "<r>";
    for (size_t f = 0; f < kFields; ++f) text += "<v/>";
    text += "</r>";
  }
  text += "</rows></datapacket>";
  const std::vector<uint8_t> packet(text.begin(), text.end());
  const size_t mapped_before = MappedBytes();
  AllocMeter::Start();
  cds_data* data = nullptr;
  cds_status status = CDS_OK;
  ASSERT_EQ(Api().load(packet.data(), packet.size(), &data, &status), CDS_CREATE_OK);
  const size_t peak = AllocMeter::PeakSinceStart();
  const size_t mapped = MappedBytes() - std::min(mapped_before, MappedBytes());
  ASSERT_NE(data, nullptr) << LastError();
  Api().release_data(data);
  ASSERT_TRUE(AllocMeter::Active());
  ASSERT_NE(mapped_before, 0u);
  EXPECT_LE(peak + mapped, kHeapMultiple * packet.size() + kHeapAllowance)
      << peak << " bytes of heap and " << mapped << " mapped";
}

}  // namespace
}  // namespace hostile
