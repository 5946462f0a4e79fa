// Damaged binary packets: each is refused with a text that says where and
// what, never read out of bounds (the sanitizers watch) and never trusted
// for an allocation. The corpus is made here from a valid packet.
#include <cmath>
#include <functional>
#include <random>

#include "EngineTestUtil.h"
#include "PacketVersions.h"
#include "field_types.h"
#include "packet_format.h"
#include "packet_io.h"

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

using testsupport::FixChecksum;
using testsupport::ToSlotStrings;

uint64_t SectionOffset(const Packet& p, size_t section) {
  return Read<uint64_t>(p, fmt::kOffDirectory + section * fmt::kSectionEntrySize);
}
// A column block's null bitmap: a bit a row, in whole 64-bit words.
size_t BitmapBytes(const Packet& p) {
  return (size_t{Read<uint32_t>(p, fmt::kOffRowCount)} + 63) / 64 * 8;
}
uint64_t SectionSize(const Packet& p, size_t section) {
  return Read<uint64_t>(p, fmt::kOffDirectory + section * fmt::kSectionEntrySize + 8);
}

// Where field f's column block starts, walking the blocks before it as the
// packet's version lays them out.
size_t BlockAt(const Packet& p, size_t f) {
  const uint64_t rows = Read<uint32_t>(p, fmt::kOffRowCount);
  const bool lengths_first = Read<uint16_t>(p, fmt::kOffVersion) == 2;
  size_t at = SectionOffset(p, fmt::kRecords);
  for (size_t i = 0; i < f; ++i) {
    const size_t entry = SectionOffset(p, fmt::kFields) + i * fmt::kFieldEntrySize;
    const auto type = static_cast<cds_field_type>(p[entry]);
    at += BitmapBytes(p);
    if (type == CDS_FT_MEMO || type == CDS_FT_BLOB) {
      at += (rows + 1) * 8 + Read<uint64_t>(p, at + rows * 8);
    } else if (lengths_first && (type == CDS_FT_STRING || type == CDS_FT_WIDESTRING)) {
      uint64_t units = 0;
      for (uint64_t r = 0; r < rows; ++r) units += Read<uint16_t>(p, at + r * 2);
      at += fmt::AlignUp(rows * 2) + units * (type == CDS_FT_WIDESTRING ? 2 : 1);
    } else {
      at += rows * engine::SlotWidth(type, Read<uint32_t>(p, entry + 4));
    }
    at = fmt::AlignUp(at);
  }
  return at;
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

TEST(EngineCorruptPacketTest, TheValidPacketLoads) {
  std::string error;
  EXPECT_TRUE(Load(ValidPacket(), &error)) << error;
}

TEST(EngineCorruptPacketTest, EveryTruncationIsRefused) {
  const Packet valid = ValidPacket();
  for (size_t cut = 0; cut < valid.size(); ++cut) {
    Packet p(valid.begin(), valid.begin() + static_cast<ptrdiff_t>(cut));
    ExpectRefused(p, "", "cut at " + std::to_string(cut));
  }
}

// Cut inside each section with the header's size and the checksum made to
// agree, so the structure checks (not the checksum) must catch it.
TEST(EngineCorruptPacketTest, TruncationsThatKeepHeaderAndChecksumConsistentAreRefused) {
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

// Where each member sits in a field entry, a property's head and a log
// entry (docs/packet-format.md).
constexpr size_t kFieldType = 0, kFieldFlags = 2, kFieldSize = 4, kFieldNameLength = 12;
constexpr size_t kPropOwner = 0, kPropKind = 4, kPropValueLength = 12;
constexpr size_t kLogKind = 0, kLogRecord = 4, kLogImage = 8;

TEST(EngineCorruptPacketTest, DamagedFieldsCountsAndLengthsAreNamed) {
  const Packet valid = ValidPacket();
  const std::vector<FieldDesc> defs = AllTypeFields();
  const uint32_t fieldCount = Read<uint32_t>(valid, fmt::kOffFieldCount);
  const uint32_t propCount = Read<uint32_t>(valid, fmt::kOffPropCount);
  const uint32_t logCount = Read<uint32_t>(valid, fmt::kOffLogCount);
  const size_t rows = Read<uint32_t>(valid, fmt::kOffRowCount);
  auto field = [&](size_t f) {
    return SectionOffset(valid, fmt::kFields) + f * fmt::kFieldEntrySize;
  };
  const size_t names = field(fieldCount);
  const size_t props = SectionOffset(valid, fmt::kProps);
  // The first property is the parameter DISABLE_INSERTS, an integer.
  const size_t secondProp = props + fmt::AlignUp(fmt::kPropHeadSize + 15 + 8);
  const size_t log = SectionOffset(valid, fmt::kLog);
  auto logEntry = [&](size_t e) { return log + e * fmt::kLogEntrySize; };
  auto directory = [](size_t section) {
    return fmt::kOffDirectory + section * fmt::kSectionEntrySize;
  };
  // Column blocks follow each other in field order, each starting with a
  // null bitmap; the first field is a string, the eighth a boolean.
  const size_t bitmap = BitmapBytes(valid);
  auto block = [&](size_t f) { return BlockAt(valid, f); };
  ASSERT_EQ(defs[0].type, CDS_FT_STRING);
  ASSERT_EQ(defs[7].type, CDS_FT_BOOLEAN);
  const size_t boolValues = block(7) + bitmap;
  const std::string count = std::to_string(fieldCount);

  struct Case {
    std::string label;
    std::function<void(Packet&)> damage;
    std::string text;
  } cases[] = {
      {"unknown type", [&](Packet& p) { p[field(2) + kFieldType] = 97; },
       "field 3 has unknown type 97"},
      {"type zero", [&](Packet& p) { p[field(0) + kFieldType] = 0; }, "field 1 has unknown type 0"},
      {"unknown flags", [&](Packet& p) { Write<uint16_t>(p, field(0) + kFieldFlags, 0x80); },
       "field 1 has unknown flags"},
      {"string size 0", [&](Packet& p) { Write<uint32_t>(p, field(0) + kFieldSize, 0); },
       "field 1 is a string of size 0"},
      {"name too long", [&](Packet& p) { Write<uint32_t>(p, field(0) + kFieldNameLength, 5000); },
       "field 1 has a name of 5000 bytes"},
      {"name past section",
       [&](Packet& p) { Write<uint32_t>(p, field(fieldCount - 1) + kFieldNameLength, 900); },
       "field " + count + " has a name of 900 bytes, but only"},
      // The names are "s", "w", ...: the second becomes the first.
      {"duplicate name", [&](Packet& p) { p[names + 1] = 's'; }, "field 2 repeats the name 's'"},
      {"field count 0", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffFieldCount, 0); },
       "field count 0"},
      {"field count huge", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffFieldCount, 0xFFFFFFFF); },
       "field count 4294967295"},
      {"field count +1",
       [&](Packet& p) { Write<uint32_t>(p, fmt::kOffFieldCount, fieldCount + 1); },
       "remain in the fields section"},
      {"prop count +1", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffPropCount, propCount + 1); },
       "property " + std::to_string(propCount + 1) + " of " + std::to_string(propCount + 1) +
           " starts past the end"},
      {"prop count -1", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffPropCount, propCount - 1); },
       "properties section has " +
           std::to_string(SectionOffset(valid, fmt::kProps) + SectionSize(valid, fmt::kProps) -
                          secondProp) +
           " bytes left over"},
      {"prop kind", [&](Packet& p) { p[props + kPropKind] = 9; }, "property 1 has unknown kind 9"},
      {"prop owner", [&](Packet& p) { Write<uint32_t>(p, props + kPropOwner, fieldCount); },
       "property 1 belongs to field " + std::to_string(fieldCount + 1) + " of " + count},
      {"prop int size", [&](Packet& p) { Write<uint32_t>(p, props + kPropValueLength, 4); },
       "numeric value of 4 bytes"},
      {"prop value length",
       [&](Packet& p) { Write<uint32_t>(p, secondProp + kPropValueLength, 0x7FFFFFFF); },
       "property 2 of"},
      {"row count huge", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffRowCount, 0xFFFFFFFE); },
       "runs past the end of the records section"},
      {"row count +1",
       [&](Packet& p) { Write<uint32_t>(p, fmt::kOffRowCount, static_cast<uint32_t>(rows + 1)); },
       "field 1 ('s')"},
      {"live past rows",
       [&](Packet& p) {
         Write<uint32_t>(p, fmt::kOffRecordCount, static_cast<uint32_t>(rows + 1));
       },
       "exceeds the row count"},
      {"log count +1", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffLogCount, logCount + 1); },
       "does not hold " + std::to_string(logCount + 1) + " entries"},
      {"log kind", [&](Packet& p) { p[logEntry(0) + kLogKind] = 7; },
       "log entry 1 has unknown kind 7"},
      {"log record", [&](Packet& p) { Write<uint32_t>(p, logEntry(0) + kLogRecord, 99); },
       "log entry 1 names record row 99"},
      // The fourth entry is the first with a before-image.
      {"log image is live", [&](Packet& p) { Write<uint32_t>(p, logEntry(3) + kLogImage, 0); },
       "log entry 4 names image row 0"},
      {"string too long",
       [&](Packet& p) {
         Write<uint16_t>(p, block(0) + bitmap + 2, static_cast<uint16_t>(defs[0].size + 1));
       },
       "field 1 ('s') row 2: string length " + std::to_string(defs[0].size + 1) +
           " exceeds the size " + std::to_string(defs[0].size)},
      {"boolean 2", [&](Packet& p) { p[boolValues] = 2; }, "field 8 ('b') row 1: boolean byte 2"},
      {"null past rows", [&](Packet& p) { p[block(0)] |= 0x80; },
       "null bitmap has bits set past the last row"},
      {"section moved", [&](Packet& p) { Write<uint64_t>(p, directory(fmt::kProps), props + 8); },
       "properties section at offset"},
      {"section too long",
       [&](Packet& p) { Write<uint64_t>(p, directory(fmt::kProps) + 8, 1u << 30); },
       "runs past the end of the packet"},
      {"version", [&](Packet& p) { Write<uint16_t>(p, fmt::kOffVersion, fmt::kVersion + 1); },
       "version " + std::to_string(fmt::kVersion + 1) +
           " is not supported (this engine reads versions 1 and 2)"},
      {"version 0", [&](Packet& p) { Write<uint16_t>(p, fmt::kOffVersion, 0); },
       "version 0 is not supported"},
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

TEST(EngineCorruptPacketTest, MemoOffsetsAreChecked) {
  DataPtr d = Create({{"m", CDS_FT_MEMO}});
  const std::string a = "first", b = "second";
  Append(d.get(), {Bytes(a)});
  Append(d.get(), {Bytes(b)});
  const Packet valid = Save(d.get(), CDS_FORM_BINARY);
  const size_t offsets = SectionOffset(valid, fmt::kRecords) + BitmapBytes(valid);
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

// Values that pass every size check but have no meaning in their type: a
// date-time outside the calendar or not a number, a wide string that is not
// UTF-16. Their neighbours at the edges of what is allowed still load. Both
// versions are read with the same checks.
TEST(EngineCorruptPacketTest, ValuesWithoutMeaningInTheirTypeAreRefused) {
  DataPtr d = Create({{"dt", CDS_FT_DATETIME}, {"w", CDS_FT_WIDESTRING, 3}});
  const std::string pair("\x3d\xd8\x00\xde", 4);  // U+1F600 as a surrogate pair
  Append(d.get(), {Double(730120.5), Bytes(pair)});
  Append(d.get(), {Null(), Null()});
  const Packet current = Save(d.get(), CDS_FORM_BINARY);
  for (const Packet& valid : {current, ToSlotStrings(current)}) {
    const std::string version = std::to_string(Read<uint16_t>(valid, fmt::kOffVersion));
    const size_t bitmap = 8;  // two rows
    const size_t first_dt = BlockAt(valid, 0) + bitmap;
    const size_t null_dt = first_dt + 8;
    const size_t length_w = BlockAt(valid, 1) + bitmap;  // row 1's, either version
    // Row 1's first code unit: past the lengths, or past its own length.
    const size_t first_w = version == "2" ? length_w + 8 : length_w + 2;
    struct Case {
      const char* label;
      std::function<void(Packet&)> damage;
      const char* text;  // nullptr: the packet loads
    } cases[] = {
        {"huge date-time", [&](Packet& p) { Write<double>(p, first_dt, 8.5e82); },
         "field 1 ('dt') row 1: date-time 8.5e+82 is not a day"},
        {"NaN date-time", [&](Packet& p) { Write<double>(p, first_dt, std::nan("")); },
         "row 1: date-time nan is not a day"},
        {"day zero", [&](Packet& p) { Write<double>(p, first_dt, 0.5); }, "date-time 0.5"},
        {"past 9999-12-31", [&](Packet& p) { Write<double>(p, first_dt, 3652060.0); },
         "date-time 3652060 is not a day"},
        {"first moment", [&](Packet& p) { Write<double>(p, first_dt, 1.0); }, nullptr},
        {"last millisecond",
         [&](Packet& p) { Write<double>(p, first_dt, 3652059 + 86399999 / 86400000.0); }, nullptr},
        {"a null's slot is not read", [&](Packet& p) { Write<double>(p, null_dt, std::nan("")); },
         nullptr},
        {"lone high surrogate", [&](Packet& p) { Write<uint16_t>(p, first_w + 2, 0x0041); },
         "field 2 ('w') row 1: code unit 1 is an unpaired surrogate"},
        {"lone low surrogate", [&](Packet& p) { Write<uint16_t>(p, first_w, 0xDE00); },
         "code unit 1 is an unpaired surrogate"},
        {"high surrogate at the end",
         [&](Packet& p) {
           Write<uint16_t>(p, length_w, 1);     // one unit: the high surrogate
           Write<uint16_t>(p, first_w + 2, 0);  // its partner leaves the value
         },
         "code unit 1 is an unpaired surrogate"},
    };
    for (const Case& c : cases) {
      Packet p = valid;
      c.damage(p);
      FixChecksum(p);
      const std::string label = std::string(c.label) + ", version " + version;
      if (c.text == nullptr) {
        EXPECT_TRUE(Load(p)) << label;
      } else {
        ExpectRefused(p, c.text, label);
      }
    }
  }
}

// A string block of the current version: null bitmap, a u16 length a row,
// zeros to 8, the values' bytes concatenated, zeros to 8. Every length is
// checked against the size and the nulls, and summed before the values are
// used.
TEST(EngineCorruptPacketTest, StringBlocksAreChecked) {
  DataPtr d = Create({{"s", CDS_FT_STRING, 200}, {"w", CDS_FT_WIDESTRING, 3}});
  const std::string abc = "abc", dd = "d", xy("x\0y\0", 4), empty;
  Append(d.get(), {Bytes(abc), Bytes(xy)});
  Append(d.get(), {Null(), Null()});
  Append(d.get(), {Bytes(dd), Bytes(empty)});
  const Packet valid = Save(d.get(), CDS_FORM_BINARY);
  ASSERT_EQ(Read<uint16_t>(valid, fmt::kOffVersion), fmt::kVersion);
  const size_t bitmap = 8;
  const size_t lengths_s = BlockAt(valid, 0) + bitmap, heap_s = lengths_s + 8;
  const size_t lengths_w = BlockAt(valid, 1) + bitmap, heap_w = lengths_w + 8;
  ASSERT_EQ(Read<uint16_t>(valid, lengths_s), 3);
  ASSERT_EQ(valid[heap_s], 'a');
  ASSERT_EQ(valid[heap_w], 'x');
  const std::string where_s = "field 1 ('s') ", where_w = "field 2 ('w') ";
  struct Case {
    const char* label;
    std::function<void(Packet&)> damage;
    std::string text;  // empty: the packet loads
  } cases[] = {
      {"length past the size", [&](Packet& p) { Write<uint16_t>(p, lengths_s, 201); },
       where_s + "row 1: string length 201 exceeds the size 200"},
      {"wide length past the size", [&](Packet& p) { Write<uint16_t>(p, lengths_w + 4, 4); },
       where_w + "row 3: string length 4 exceeds the size 3"},
      {"a null with a length", [&](Packet& p) { Write<uint16_t>(p, lengths_s + 2, 1); },
       where_s + "row 2: a null value has length 1"},
      {"a wide null with a length", [&](Packet& p) { Write<uint16_t>(p, lengths_w + 2, 1); },
       where_w + "row 2: a null value has length 1"},
      {"values past the section", [&](Packet& p) { Write<uint16_t>(p, lengths_s, 200); },
       where_s + "values of 201 bytes run past the end of the records section"},
      // 192 rows: the bitmap still fits (and has no bits past the last row),
      // the lengths do not.
      {"lengths past the section", [&](Packet& p) { Write<uint32_t>(p, fmt::kOffRowCount, 192); },
       where_s + "lengths of 384 bytes at offset " + std::to_string(BlockAt(valid, 0) + 24) +
           " runs past"},
      {"lengths padding", [&](Packet& p) { p[lengths_s + 6] = 1; },
       where_s + "lengths at offset " + std::to_string(lengths_s) + " have damaged padding"},
      {"values padding", [&](Packet& p) { p[heap_s + 4] = 1; },
       where_s + "block at offset " + std::to_string(BlockAt(valid, 0)) + " has damaged padding"},
      // A shorter length leaves a byte of the value where padding must be.
      {"length short of the values", [&](Packet& p) { Write<uint16_t>(p, lengths_s + 4, 0); },
       where_s + "block at offset " + std::to_string(BlockAt(valid, 0)) + " has damaged padding"},
      // A longer one takes a padding byte into the value: still canonical.
      {"length into the padding", [&](Packet& p) { Write<uint16_t>(p, lengths_s + 4, 2); }, ""},
      {"bytes a string may hold", [&](Packet& p) { p[heap_s] = 0xFF; }, ""},
  };
  for (const Case& c : cases) {
    Packet p = valid;
    c.damage(p);
    FixChecksum(p);
    if (c.text.empty()) {
      std::string error;
      DataPtr loaded = Load(p, &error);
      ASSERT_TRUE(loaded) << c.label << ": " << error;
      EXPECT_EQ(Save(loaded.get(), CDS_FORM_BINARY), p) << c.label;
    } else {
      ExpectRefused(p, c.text, c.label);
    }
  }
}

// Long columns are checked in pieces of many rows at a time: a wrong value
// is found in any row, past the first words of the bitmap and in the rows
// after the last whole piece, and named by its row. A clean packet loads
// and saves to the same bytes.
TEST(EngineCorruptPacketTest, EveryRowOfALongColumnIsChecked) {
  DataPtr d = Create({{"s", CDS_FT_STRING, 10},
                      {"w", CDS_FT_WIDESTRING, 3},
                      {"dt", CDS_FT_DATETIME},
                      {"b", CDS_FT_BOOLEAN}});
  constexpr size_t kRows = 203;  // not a multiple of 8, 32 or 64
  const std::string wide("a\0b\0", 4);
  for (size_t r = 0; r < kRows; ++r) {
    if (r % 7 == 3) {
      Append(d.get(), {Null(), Null(), Null(), Null()});
    } else {
      Append(d.get(),
             {Bytes(std::string(r % 11, 'x')), Bytes(r % 5 == 0 ? std::string() : wide),
              Double(730120.0 + static_cast<double>(r)), Int(static_cast<int64_t>(r % 2))});
    }
  }
  const Packet valid = Save(d.get(), CDS_FORM_BINARY);
  {
    std::string error;
    DataPtr loaded = Load(valid, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(Save(loaded.get(), CDS_FORM_BINARY), valid);
    // A changed value's bytes go to the end of its heap, out of row order:
    // the save gathers the values again, row after row. The record changed
    // was null, so its old image (the last row) has no bytes of its own.
    const std::string text = "changed", wide_text("z\0", 2);
    const std::vector<cds_value> changed = {Bytes(text), Bytes(wide_text), Double(730120.0),
                                            Int(1)};
    ASSERT_EQ(Api().modify(loaded.get(), At(loaded.get(), 101), changed.data(), changed.size()),
              CDS_OK);
    DataPtr reloaded = Load(Save(loaded.get(), CDS_FORM_BINARY), &error);
    ASSERT_TRUE(reloaded) << error;
    EXPECT_EQ(Table(reloaded.get()), Table(loaded.get()));
    EXPECT_EQ(Table(reloaded.get())[101][0], Show(Bytes(text)));
  }
  const size_t bitmap = BitmapBytes(valid);
  const size_t lengths_s = BlockAt(valid, 0) + bitmap, lengths_w = BlockAt(valid, 1) + bitmap;
  const size_t values_dt = BlockAt(valid, 2) + bitmap, values_b = BlockAt(valid, 3) + bitmap;
  // Rows by index; those of index 3 modulo 7 are null.
  auto row = [](size_t index) { return "row " + std::to_string(index + 1) + ": "; };
  struct Case {
    std::string label;
    std::function<void(Packet&)> damage;
    std::string text;
  } cases[] = {
      {"a length past the size in the upper half of a bitmap word",
       [&](Packet& p) { Write<uint16_t>(p, lengths_s + 2 * 170, 11); },
       "field 1 ('s') " + row(170) + "string length 11 exceeds the size 10"},
      {"a null with a length, third bitmap word",
       [&](Packet& p) { Write<uint16_t>(p, lengths_s + 2 * 150, 1); },
       "field 1 ('s') " + row(150) + "a null value has length 1"},
      {"a wide null with a length in the last rows",
       [&](Packet& p) { Write<uint16_t>(p, lengths_w + 2 * 199, 1); },
       "field 2 ('w') " + row(199) + "a null value has length 1"},
      {"a wide length past the size in the last row",
       [&](Packet& p) { Write<uint16_t>(p, lengths_w + 2 * 202, 4); },
       "field 2 ('w') " + row(202) + "string length 4 exceeds the size 3"},
      {"a date-time out of range", [&](Packet& p) { Write<double>(p, values_dt + 8 * 97, 0.5); },
       "field 3 ('dt') " + row(97) + "date-time 0.5 is not a day"},
      {"a boolean byte past 1", [&](Packet& p) { p[values_b + 201] = 2; },
       "field 4 ('b') " + row(201) + "boolean byte 2"},
  };
  for (const Case& c : cases) {
    Packet p = valid;
    c.damage(p);
    FixChecksum(p);
    ExpectRefused(p, c.text, c.label);
  }
}

// Files of the older version, whose strings fill their slots, load to the
// same data, and saving them writes the current version's bytes.
TEST(EngineCorruptPacketTest, OlderVersionLoadsAndSavesAsTheCurrentOne) {
  const Packet current = ValidPacket();
  const Packet older = ToSlotStrings(current);
  ASSERT_EQ(Read<uint16_t>(older, fmt::kOffVersion), fmt::kSlotStringsVersion);
  std::string error;
  DataPtr fromCurrent = Load(current, &error);
  ASSERT_TRUE(fromCurrent) << error;
  DataPtr fromOlder = Load(older, &error);
  ASSERT_TRUE(fromOlder) << error;
  EXPECT_EQ(Table(fromOlder.get()), Table(fromCurrent.get()));
  EXPECT_EQ(ChangeCount(fromOlder.get()), ChangeCount(fromCurrent.get()));
  EXPECT_EQ(Save(fromOlder.get(), CDS_FORM_BINARY), current);
  EXPECT_EQ(Save(fromOlder.get(), CDS_FORM_XML), Save(fromCurrent.get(), CDS_FORM_XML));

  // The older slots keep their own check; what lies past a length in a
  // slot, or in a null's slot, is not part of the value and is not carried.
  const std::vector<FieldDesc> defs = AllTypeFields();
  const size_t first_slot = BlockAt(older, 0) + BitmapBytes(older);
  const size_t slot = engine::SlotWidth(defs[0].type, defs[0].size);
  Packet p = older;
  Write<uint16_t>(p, first_slot + slot, static_cast<uint16_t>(defs[0].size + 1));
  FixChecksum(p);
  ExpectRefused(p, "field 1 ('s') row 2: string length 11 exceeds the size 10", "older length");
  p = older;
  p[first_slot + slot - 1] = 'z';  // past row 1's "hello"
  FixChecksum(p);
  DataPtr tail = Load(p, &error);
  ASSERT_TRUE(tail) << error;
  EXPECT_EQ(Save(tail.get(), CDS_FORM_BINARY), current);
}

TEST(EngineCorruptPacketTest, RepeatedPropertyNamesAreRefused) {
  DataPtr d = Create({{"x", CDS_FT_INT32}});
  cds_value one = Int(1);
  ASSERT_EQ(Api().set_field_prop(d.get(), 0, "a", 1, &one), CDS_OK);
  ASSERT_EQ(Api().set_field_prop(d.get(), 0, "b", 1, &one), CDS_OK);
  Packet p = Save(d.get(), CDS_FORM_BINARY);
  // Each item is a head, the one-byte name, the 8-byte value and padding.
  // Rename the second "b" to "a".
  const size_t item = fmt::AlignUp(fmt::kPropHeadSize + 1 + 8);
  p[SectionOffset(p, fmt::kProps) + item + fmt::kPropHeadSize] = 'a';
  FixChecksum(p);
  ExpectRefused(p, "property 2 repeats the name 'a'", "repeated property");
}

TEST(EngineCorruptPacketTest, AnyChangedByteFailsTheChecksum) {
  const Packet valid = ValidPacket();
  const size_t records = SectionOffset(valid, fmt::kRecords);
  // A flipped bit in a value that passes every other check.
  Packet p = valid;
  // A letter of the first string: past the null bitmap and the lengths.
  const size_t rows = Read<uint32_t>(valid, fmt::kOffRowCount);
  p[records + BitmapBytes(valid) + fmt::AlignUp(rows * 2) + 3] ^= 0x01;
  ExpectRefused(p, "checksum mismatch", "flipped value bit");
  p = valid;
  p[valid.size() - fmt::kTrailerSize] ^= 0xFF;
  ExpectRefused(p, "checksum mismatch", "damaged checksum");
}

TEST(EngineCorruptPacketTest, GarbageIsRefused) {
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

// The open shares a long column's rows among threads: for 1, 2 and many
// threads the data loaded are the same, and a damaged packet gets the same
// status and text, that of the first damage in the packet's order, even
// when a later stretch of rows or a later column is damaged too.
TEST(EngineCorruptPacketTest, ThreadsLoadTheSameDataAndTheFirstError) {
  DataPtr d = Create({{"dt", CDS_FT_DATETIME},
                      {"s", CDS_FT_STRING, 12},
                      {"w", CDS_FT_WIDESTRING, 3},
                      {"m", CDS_FT_MEMO},
                      {"b", CDS_FT_BOOLEAN}});
  // Megabytes per column, so each is shared among several threads; not a
  // multiple of any piece.
  constexpr size_t kRows = (size_t{1} << 19) + 77;
  const std::string wide("a\0b\0c\0", 6);
  for (size_t r = 0; r < kRows; ++r) {
    const bool null = r % 7 == 3;
    const std::string text(r % 13, static_cast<char>('a' + r % 26));
    Append(d.get(), {null ? Null() : Double(730120.0 + static_cast<double>(r % 1000)),
                     null ? Null() : Bytes(text), Bytes(wide.substr(0, 2 * (r % 4))),
                     null ? Null() : Bytes(text + text), Int(static_cast<int64_t>(r % 2))});
  }
  const Packet valid = Save(d.get(), CDS_FORM_BINARY);
  const size_t bitmap = BitmapBytes(valid);
  const size_t values_dt = BlockAt(valid, 0) + bitmap, lengths_s = BlockAt(valid, 1) + bitmap;
  const size_t lengths_w = BlockAt(valid, 2) + bitmap;
  const size_t heap_w = lengths_w + fmt::AlignUp(kRows * 2);
  const size_t offsets_m = BlockAt(valid, 3) + bitmap, heap_m = offsets_m + (kRows + 1) * 8;
  const size_t values_b = BlockAt(valid, 4) + bitmap;
  // Row r's wide string starts after the 2 * (i % 4) bytes of each row i
  // before it: 12 bytes every 4 rows.
  auto wide_at = [&](size_t r) { return heap_w + r / 4 * 12 + (r % 4) * (r % 4 - 1); };
  const size_t early = 20, late = 400000;  // far apart: in different stretches
  auto row = [](size_t index) { return " row " + std::to_string(index + 1) + ": "; };
  struct Case {
    std::string label;
    std::function<void(Packet&)> damage;
    bool fix_checksum;
    std::string text;
  } cases[] = {
      {"intact", [](Packet&) {}, false, ""},
      {"two date-times, the early one named",
       [&](Packet& p) {
         Write<double>(p, values_dt + 8 * early, 0.5);
         Write<double>(p, values_dt + 8 * late, 0.25);
       },
       true, "field 1 ('dt')" + row(early) + "date-time 0.5 is not a day"},
      {"a date-time in a late stretch only",
       [&](Packet& p) { Write<double>(p, values_dt + 8 * late, 0.25); }, true,
       "field 1 ('dt')" + row(late) + "date-time 0.25 is not a day"},
      {"a null with a length before a length past the size",
       [&](Packet& p) {
         Write<uint16_t>(p, lengths_s + 2 * late, 13);
         Write<uint16_t>(p, lengths_s + 2 * 3, 5);
       },
       true, "field 2 ('s')" + row(3) + "a null value has length 5"},
      {"a string length past the size in a late stretch",
       [&](Packet& p) { Write<uint16_t>(p, lengths_s + 2 * (late + 1), 13); }, true,
       "field 2 ('s')" + row(late + 1) + "string length 13 exceeds the size 12"},
      {"unpaired surrogates early and late",
       [&](Packet& p) {
         Write<uint16_t>(p, wide_at(late + 1), 0xD800);
         Write<uint16_t>(p, wide_at(early + 1), 0xDC00);
       },
       true, "field 3 ('w')" + row(early + 1) + "code unit 1 is an unpaired surrogate"},
      {"a late column's early damage after an early column's late one",
       [&](Packet& p) {
         Write<double>(p, values_dt + 8 * late, 0.25);
         p[values_b + early] = 2;
       },
       true, "field 1 ('dt')" + row(late) + "date-time 0.25 is not a day"},
      {"memo offsets out of order early and past the values late",
       [&](Packet& p) {
         Write<uint64_t>(p, offsets_m + 8 * (late + 1), uint64_t{1} << 40);
         Write<uint64_t>(p, offsets_m + 8 * (early + 1), 0);
       },
       true, "field 4 ('m')" + row(early) + "offset 0 is out of order"},
      {"a changed byte of a memo", [&](Packet& p) { p[heap_m + 1000001] ^= 0x20; }, false,
       "checksum mismatch"},
  };
  // `p` loads on 1 thread, and on 2, 3 and 8 to the same status and text
  // (`text` in it; none: it loads) and the same data.
  auto expect_the_same = [](const Packet& p, const std::string& label, const std::string& text) {
    std::unique_ptr<engine::Dataset> one;
    const engine::Status first = engine::LoadBinary(p.data(), p.size(), &one, 1);
    if (text.empty()) {
      ASSERT_TRUE(first.ok()) << label << ": " << first.message();
    } else {
      EXPECT_EQ(first.code(), CDS_CORRUPTION) << label;
      EXPECT_NE(first.message().find(text), std::string::npos) << label << ": " << first.message();
    }
    for (unsigned threads : {2u, 3u, 8u}) {
      SCOPED_TRACE(label + ", threads " + std::to_string(threads));
      std::unique_ptr<engine::Dataset> many;
      const engine::Status status = engine::LoadBinary(p.data(), p.size(), &many, threads);
      EXPECT_EQ(status.code(), first.code());
      EXPECT_EQ(status.message(), first.message());
      if (first.ok() && status.ok()) {
        engine::Buffer a, b;
        ASSERT_TRUE(engine::SaveBinary(*one, &a).ok());
        ASSERT_TRUE(engine::SaveBinary(*many, &b).ok());
        EXPECT_TRUE(a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0);
      }
    }
  };
  for (const Case& c : cases) {
    Packet p = valid;
    c.damage(p);
    if (c.fix_checksum) FixChecksum(p);
    expect_the_same(p, c.label, c.text);
  }

  // The older version's string slots, whose heap each stretch fills from
  // where the stretches before it end.
  const Packet older = ToSlotStrings(valid);
  const size_t slots_s = BlockAt(older, 1) + bitmap, slots_w = BlockAt(older, 2) + bitmap;
  const size_t width_s = engine::SlotWidth(CDS_FT_STRING, 12);
  const size_t width_w = engine::SlotWidth(CDS_FT_WIDESTRING, 3);
  const Case older_cases[] = {
      {"older: intact", [](Packet&) {}, false, ""},
      {"older: lengths past the size late and early",
       [&](Packet& p) {
         Write<uint16_t>(p, slots_s + width_s * late, 13);
         Write<uint16_t>(p, slots_s + width_s * (early + 1), 13);
       },
       true, "field 2 ('s')" + row(early + 1) + "string length 13 exceeds the size 12"},
      {"older: an unpaired surrogate late",
       [&](Packet& p) { Write<uint16_t>(p, slots_w + width_w * (late + 1) + 2, 0xD800); }, true,
       "field 3 ('w')" + row(late + 1) + "code unit 1 is an unpaired surrogate"},
      {"older: a changed byte of a string",
       [&](Packet& p) { p[slots_s + width_s * late + 2] ^= 1; }, false, "checksum mismatch"},
  };
  for (const Case& c : older_cases) {
    Packet p = older;
    c.damage(p);
    if (c.fix_checksum) FixChecksum(p);
    expect_the_same(p, c.label, c.text);
  }
}

}  // namespace
}  // namespace enginetest
