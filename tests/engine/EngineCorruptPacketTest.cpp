// Damaged binary packets: each is refused with a text that says where and
// what, never read out of bounds (the sanitizers watch) and never trusted
// for an allocation. The corpus is made here from a valid packet.
#include <functional>
#include <random>

#include "EngineTestUtil.h"
#include "crc32c.h"
#include "packet_format.h"

namespace enginetest {
namespace {

namespace fmt = engine::format;
using Packet = std::vector<uint8_t>;

template <typename T>
T Read(const Packet& p, size_t at) {
  T v;
  std::memcpy(&v, p.data() + at, sizeof v);
  return v;
}
template <typename T>
void Write(Packet& p, size_t at, T v) {
  std::memcpy(p.data() + at, &v, sizeof v);
}

void FixChecksum(Packet& p) {
  const size_t body = p.size() - fmt::kTrailerSize;
  Write<uint32_t>(p, body, engine::Crc32c(0, p.data(), body));
}

uint64_t SectionOffset(const Packet& p, size_t section) {
  return Read<uint64_t>(p, fmt::kOffDirectory + section * fmt::kSectionEntrySize);
}
uint64_t SectionSize(const Packet& p, size_t section) {
  return Read<uint64_t>(p, fmt::kOffDirectory + section * fmt::kSectionEntrySize + 8);
}

// A packet with every part present: all types, nulls, params, field
// properties and a log with before-images.
Packet ValidPacket() {
  DataPtr d = AllTypeData();
  cds_value yes = Int(1);
  const std::string label = "Label";
  cds_value text = Bytes(label);
  EXPECT_EQ(Api().set_param(d.get(), "DISABLE_INSERTS", 15, &yes), CDS_OK);
  EXPECT_EQ(Api().set_field_prop(d.get(), 3, "label", 5, &text), CDS_OK);
  auto rows = AllTypeRows();
  EXPECT_EQ(Api().modify(d.get(), At(d.get(), 0), rows[1].data(), rows[1].size()), CDS_OK);
  EXPECT_EQ(Api().remove(d.get(), At(d.get(), 2)), CDS_OK);
  return Save(d.get(), CDS_FORM_BINARY);
}

void ExpectRefused(const Packet& p, const std::string& text, const std::string& label) {
  std::string error;
  cds_status status = CDS_OK;
  DataPtr d = Load(p, &error, &status);
  EXPECT_FALSE(d) << label;
  EXPECT_EQ(status, CDS_CORRUPTION) << label;
  EXPECT_EQ(error.rfind("Invalid data packet: ", 0), 0u) << label << ": " << error;
  EXPECT_NE(error.find(text), std::string::npos) << label << ": " << error;
}

TEST(EngineCorruptPacket, TheValidPacketLoads) {
  std::string error;
  EXPECT_TRUE(Load(ValidPacket(), &error)) << error;
}

TEST(EngineCorruptPacket, EveryTruncationIsRefused) {
  const Packet valid = ValidPacket();
  for (size_t cut = 0; cut < valid.size(); ++cut) {
    Packet p(valid.begin(), valid.begin() + static_cast<ptrdiff_t>(cut));
    ExpectRefused(p, "", "cut at " + std::to_string(cut));
  }
}

// Cut inside each section with the header's size and the checksum made to
// agree, so the structure checks (not the checksum) must catch it.
TEST(EngineCorruptPacket, TruncationsThatKeepHeaderAndChecksumConsistentAreRefused) {
  const Packet valid = ValidPacket();
  for (size_t s = 0; s < fmt::kSectionCount; ++s) {
    for (uint64_t into : {uint64_t{0}, SectionSize(valid, s) / 2}) {
      const uint64_t cut = fmt::AlignUp(SectionOffset(valid, s) + into);
      if (cut + fmt::kTrailerSize >= valid.size()) continue;
      Packet p(valid.begin(), valid.begin() + static_cast<ptrdiff_t>(cut));
      p.resize(cut + fmt::kTrailerSize, 0);
      Write<uint64_t>(p, fmt::kOffTotalSize, p.size());
      FixChecksum(p);
      ExpectRefused(p, "section", "section " + std::to_string(s) + " +" + std::to_string(into));
    }
  }
}

TEST(EngineCorruptPacket, DamagedFieldsCountsAndLengthsAreNamed) {
  const Packet valid = ValidPacket();
  const size_t fields = SectionOffset(valid, fmt::kFields);
  const size_t props = SectionOffset(valid, fmt::kProps);
  const size_t records = SectionOffset(valid, fmt::kRecords);
  const size_t log = SectionOffset(valid, fmt::kLog);
  // Offsets inside the records: field 1 is a string of size 10 (slot 12),
  // field 8 a boolean; blocks are laid out in field order.
  const size_t rows = Read<uint32_t>(valid, fmt::kOffRowCount);
  const size_t bitmap = (rows + 63) / 64 * 8;
  size_t bool_values = records;
  const uint32_t widths[] = {12, 10, 2, 4, 8, 2, 4};
  for (uint32_t w : widths) bool_values += fmt::AlignUp(bitmap + rows * w);
  bool_values += bitmap;

  struct Case {
    const char* label;
    std::function<void(Packet&)> damage;
    const char* text;
  } cases[] = {
      {"unknown type", [&](Packet& p) { p[fields + 2 * 16] = 97; }, "field 3 has unknown type 97"},
      {"type zero", [&](Packet& p) { p[fields] = 0; }, "field 1 has unknown type 0"},
      {"unknown flags", [&](Packet& p) { Write<uint16_t>(p, fields + 2, 0x80); },
       "field 1 has unknown flags"},
      {"string size 0", [&](Packet& p) { Write<uint32_t>(p, fields + 4, 0); },
       "field 1 is a string of size 0"},
      {"name too long", [&](Packet& p) { Write<uint32_t>(p, fields + 12, 5000); },
       "field 1 has a name of 5000 bytes"},
      {"name past section", [&](Packet& p) { Write<uint32_t>(p, fields + 14 * 16 + 12, 900); },
       "field 15 has a name of 900 bytes, but only"},
      {"duplicate name",
       [&](Packet& p) {
         p[fields + 15 * 16 + 1] = 's';
         p[fields + 15 * 16] = 's';
       },
       "field 2 repeats the name 's'"},
      {"field count 0", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffFieldCount, 0); },
       "field count 0"},
      {"field count huge", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffFieldCount, 0xFFFFFFFF); },
       "field count 4294967295"},
      {"field count +1", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffFieldCount, 16); },
       "remain in the fields section"},
      {"prop count +1", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffPropCount, 3); },
       "property 3 of 3 starts past the end"},
      {"prop count -1", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffPropCount, 1); },
       "properties section has 32 bytes left over"},
      {"prop kind", [&](Packet& p) { p[props + 4] = 9; }, "property 1 has unknown kind 9"},
      {"prop owner", [&](Packet& p) { Write<uint32_t>(p, props, 15); },
       "property 1 belongs to field 16 of 15"},
      {"prop int size", [&](Packet& p) { Write<uint32_t>(p, props + 12, 4); },
       "numeric value of 4 bytes"},
      {"prop value length", [&](Packet& p) { Write<uint32_t>(p, props + 40 + 12, 0x7FFFFFFF); },
       "property 2 of"},
      {"row count huge", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffRowCount, 0xFFFFFFFE); },
       "runs past the end of the records section"},
      {"row count +1",
       [&](Packet& p) { Write<uint32_t>(p, fmt::kOffRowCount, static_cast<uint32_t>(rows + 1)); },
       "field 1 ('s')"},
      {"live past rows",
       [&](Packet& p) { Write<uint32_t>(p, fmt::kOffLiveCount, static_cast<uint32_t>(rows + 1)); },
       "exceeds the row count"},
      {"log count +1", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffLogCount, 6); },
       "does not hold 6 entries"},
      {"log kind", [&](Packet& p) { p[log] = 7; }, "log entry 1 has unknown kind 7"},
      {"log record", [&](Packet& p) { Write<uint32_t>(p, log + 4, 99); },
       "log entry 1 names record row 99"},
      {"log image is live", [&](Packet& p) { Write<uint32_t>(p, log + 3 * 12 + 8, 0); },
       "log entry 4 names image row 0"},
      {"string too long", [&](Packet& p) { Write<uint16_t>(p, records + bitmap + 12, 11); },
       "field 1 ('s') row 2: string length 11 exceeds the size 10"},
      {"boolean 2", [&](Packet& p) { p[bool_values] = 2; }, "field 8 ('b') row 1: boolean byte 2"},
      {"null past rows", [&](Packet& p) { p[records] |= 0x80; },
       "null bitmap has bits set past the last row"},
      {"section moved", [&](Packet& p) { Write<uint64_t>(p, fmt::kOffDirectory + 16, props + 8); },
       "properties section at offset"},
      {"section too long",
       [&](Packet& p) { Write<uint64_t>(p, fmt::kOffDirectory + 24, 1u << 30); },
       "runs past the end of the packet"},
      {"version", [&](Packet& p) { Write<uint16_t>(p, fmt::kOffVersion, 2); },
       "version 2 is not supported"},
      {"reserved flags", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffFlags, 1); },
       "reserved header bits"},
      {"total size", [&](Packet& p) { Write<uint64_t>(p, fmt::kOffTotalSize, 12); },
       "the header gives a size of 12 bytes"},
      {"padding", [&](Packet& p) { p[log - 1] = 1; }, "padding"},
  };
  for (const Case& c : cases) {
    Packet p = valid;
    c.damage(p);
    FixChecksum(p);
    ExpectRefused(p, c.text, c.label);
  }
}

TEST(EngineCorruptPacket, MemoOffsetsAreChecked) {
  DataPtr d = Create({{"m", CDS_FT_MEMO}});
  const std::string a = "first", b = "second";
  Append(d.get(), {Bytes(a)});
  Append(d.get(), {Bytes(b)});
  const Packet valid = Save(d.get(), CDS_FORM_BINARY);
  const size_t offsets = SectionOffset(valid, fmt::kRecords) + 8;
  struct Case {
    size_t at;
    uint64_t value;
    const char* text;
  } cases[] = {
      {offsets, 1, "first offset is not 0"},
      {offsets + 8, 12, "row 1: offset 12 is out of order"},
      {offsets + 16, 1u << 20, "values of 1048576 bytes run past"},
      {offsets + 16, 3, "row 1: offset 5 is out of order or past the values (3 bytes)"},
  };
  for (const Case& c : cases) {
    Packet p = valid;
    Write<uint64_t>(p, c.at, c.value);
    FixChecksum(p);
    ExpectRefused(p, c.text, c.text);
  }
}

TEST(EngineCorruptPacket, RepeatedPropertyNamesAreRefused) {
  DataPtr d = Create({{"x", CDS_FT_INT32}});
  cds_value one = Int(1);
  ASSERT_EQ(Api().set_field_prop(d.get(), 0, "a", 1, &one), CDS_OK);
  ASSERT_EQ(Api().set_field_prop(d.get(), 0, "b", 1, &one), CDS_OK);
  Packet p = Save(d.get(), CDS_FORM_BINARY);
  // Each item is a 16-byte head, the one-byte name, the 8-byte value and
  // padding: 32 bytes. Rename the second "b" to "a".
  p[SectionOffset(p, fmt::kProps) + 32 + fmt::kPropHeadSize] = 'a';
  FixChecksum(p);
  ExpectRefused(p, "property 2 repeats the name 'a'", "repeated property");
}

TEST(EngineCorruptPacket, AnyChangedByteFailsTheChecksum) {
  const Packet valid = ValidPacket();
  const size_t records = SectionOffset(valid, fmt::kRecords);
  // A flipped bit in a value that passes every other check.
  Packet p = valid;
  p[records + 8 + 2 + 3] ^= 0x01;  // a letter of the first string
  ExpectRefused(p, "checksum mismatch", "flipped value bit");
  p = valid;
  p[valid.size() - fmt::kTrailerSize] ^= 0xFF;
  ExpectRefused(p, "checksum mismatch", "damaged checksum");
}

TEST(EngineCorruptPacket, GarbageIsRefused) {
  std::mt19937 rng(1);
  for (int i = 0; i < 200; ++i) {
    Packet p(rng() % 400);
    for (auto& b : p) b = static_cast<uint8_t>(rng());
    if (i % 2 == 0 && p.size() >= 8) std::memcpy(p.data(), fmt::kMagic, 8);
    ExpectRefused(p, "", "garbage " + std::to_string(i));
  }
  // A valid packet with a few bytes changed past the header, checksum
  // fixed: each is either refused with a reason, or is a packet the engine
  // can serialize and load back to the same bytes.
  const Packet valid = ValidPacket();
  int refused = 0;
  for (int i = 0; i < 300; ++i) {
    Packet p = valid;
    for (int k = 0; k < 4; ++k) {
      p[fmt::kHeaderSize + rng() % (p.size() - fmt::kHeaderSize - 8)] = static_cast<uint8_t>(rng());
    }
    FixChecksum(p);
    std::string error;
    DataPtr d = Load(p, &error);
    if (!d) {
      EXPECT_EQ(error.rfind("Invalid data packet: ", 0), 0u) << error;
      ++refused;
      continue;
    }
    const Packet again = Save(d.get(), CDS_FORM_BINARY);
    DataPtr back = Load(again, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(Save(back.get(), CDS_FORM_BINARY), again);
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace enginetest
