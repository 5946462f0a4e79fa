// Values of every field type: stored, read back, and carried unchanged
// through both packet forms; field descriptions, parameters and properties.
#include <cmath>

#include "EngineTestUtil.h"

namespace enginetest {
namespace {

// Builds the shared three-row sample and compares it cell by cell with a fresh call of the same
// row builder. Both sides go through Show, whose leading letter names the value's kind, so an
// integer that came back as a double would fail even if the numbers matched.
TEST(EngineValuesTest, EveryTypeReadsBackWhatWasStored) {
  DataPtr d = AllTypeData();
  auto rows = AllTypeRows();
  ASSERT_EQ(Count(d.get()), rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t f = 0; f < rows[r].size(); ++f) {
      cds_value want = rows[r][f];
      // Column 6 numbers itself when given null: row 0 gets 1, row 1 stores its own 40, and row 2
      // continues from that with 41.
      if (f == 6 && want.kind == CDS_VK_NULL) want = Int(r == 0 ? 1 : 41);  // auto-increment
      EXPECT_EQ(Show(Get(d.get(), At(d.get(), r), f)), Show(want)) << "row " << r << " field " << f;
    }
  }
}

TEST(EngineValuesTest, BothFormsRoundTripEverything) {
  DataPtr d = AllTypeData();
  // The byte 0xa6 after a space is not valid UTF-8, so the XML form also has to carry a label that
  // is not UTF-8 text.
  const std::string label = "Label \xa6\x57";
  cds_value yes = Int(1);
  ASSERT_EQ(Api().set_param(d.get(), "DISABLE_EDITS", 13, &yes), CDS_OK);
  cds_value pi = Double(3.25), text = Bytes(label);
  ASSERT_EQ(Api().set_param(d.get(), "RATIO", 5, &pi), CDS_OK);
  ASSERT_EQ(Api().set_field_prop(d.get(), 0, "label", 5, &text), CDS_OK);
  cds_value width = Int(12);
  // Field 14 is the last one, so properties sit on the first and last fields with none between,
  // and a load that attached them to the wrong field would be noticed.
  ASSERT_EQ(Api().set_field_prop(d.get(), 14, "width", 5, &width), CDS_OK);
  // Table copies each value into a string, so this snapshot stays comparable whatever happens to
  // the data it was read from.
  const auto table = Table(d.get());
  const auto binary = Save(d.get(), CDS_FORM_BINARY);
  const auto xml = Save(d.get(), CDS_FORM_XML);

  for (const auto* packet : {&binary, &xml}) {
    std::string error;
    DataPtr back = Load(*packet, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(Table(back.get()), table);
    EXPECT_EQ(Params(back.get()), (std::vector<std::string>{"DISABLE_EDITS=i1", "RATIO=d3.25"}));
    const char* name;
    size_t name_size;
    cds_value v;
    ASSERT_EQ(Api().field_prop_at(back.get(), 0, 0, &name, &name_size, &v), CDS_OK);
    EXPECT_EQ(Show(v), "b" + label);
    ASSERT_EQ(Api().field_prop_at(back.get(), 14, 0, &name, &name_size, &v), CDS_OK);
    // Name and shown value are joined into one string: "width" followed by "i12" for the integer
    // 12.
    EXPECT_EQ(std::string(name, name_size) + Show(v), "widthi12");
    // Each form converts to the other and back to the same bytes.
    EXPECT_EQ(Save(back.get(), CDS_FORM_BINARY), binary);
    EXPECT_EQ(Save(back.get(), CDS_FORM_XML), xml);
  }
}

// Sends sizes and flags through the binary form: one field with two flags combined, one with a
// single flag and size 0.
TEST(EngineValuesTest, FieldDescriptionsSurviveAPacket) {
  DataPtr d = Create({{"Name", CDS_FT_STRING, 24, CDS_FIELD_REQUIRED | CDS_FIELD_HIDDEN},
                      {"qty", CDS_FT_INT32, 0, CDS_FIELD_READONLY}});
  DataPtr back = Load(Save(d.get(), CDS_FORM_BINARY));
  ASSERT_TRUE(back);
  size_t count = 0;
  ASSERT_EQ(Api().field_count(back.get(), &count), CDS_OK);
  ASSERT_EQ(count, 2u);
  cds_field_info info{};
  ASSERT_EQ(Api().field_info(back.get(), 0, &info), CDS_OK);
  EXPECT_EQ(std::string(info.name, info.name_size), "Name");
  EXPECT_EQ(info.type, CDS_FT_STRING);
  EXPECT_EQ(info.size, 24u);
  EXPECT_EQ(info.flags, CDS_FIELD_REQUIRED | CDS_FIELD_HIDDEN);
  ASSERT_EQ(Api().field_info(back.get(), 1, &info), CDS_OK);
  EXPECT_EQ(info.flags, CDS_FIELD_READONLY);
  // Two fields make 0 and 1 the valid positions, so 2 is the first one past the end.
  EXPECT_EQ(Api().field_info(back.get(), 2, &info), CDS_INVALID_ARGUMENT);
}

// The XML form writes doubles as text, so these are values that text easily loses: infinities, the
// sign of zero, the smallest subnormal (5e-324) and 0.1, which has no exact binary form.
TEST(EngineValuesTest, SpecialDoublesRoundTripInXml) {
  DataPtr d = Create({{"f", CDS_FT_FLOAT}});
  const double values[] = {INFINITY, -INFINITY, -0.0, 5e-324, 0.1};
  for (double v : values) Append(d.get(), {Double(v)});
  Append(d.get(), {Double(NAN)});
  DataPtr back = Load(Save(d.get(), CDS_FORM_XML));
  ASSERT_TRUE(back);
  for (size_t i = 0; i < 5; ++i) {
    cds_value v = Get(back.get(), At(back.get(), i), 0);
    // Bits are compared because -0.0 == 0.0 is true, so an ordinary comparison would miss a lost
    // sign.
    EXPECT_EQ(std::memcmp(&v.u.d, &values[i], sizeof(double)), 0) << i;
  }
  // The NaN was appended sixth, at position 5. It is tested by isnan alone, since NaN equals
  // nothing, itself included, and its exact bits are not required to survive.
  EXPECT_TRUE(std::isnan(Get(back.get(), At(back.get(), 5), 0).u.d));
}

// Each case spoils one thing in an otherwise acceptable row. A wrong kind, an odd byte count or a
// wrong number of values gives CDS_INVALID_ARGUMENT; a well-formed value that breaks a field's
// limit gives CDS_CONSTRAINT.
TEST(EngineValuesTest, BadValuesAreRefusedWithTheirReason) {
  DataPtr d = Create({{"s", CDS_FT_STRING, 3, CDS_FIELD_REQUIRED},
                      {"i16", CDS_FT_INT16},
                      {"w", CDS_FT_WIDESTRING, 1},
                      {"b", CDS_FT_BOOLEAN},
                      {"t", CDS_FT_TIME}});
  // The explicit length 4 keeps the zero bytes that a plain literal would stop at. It makes two
  // UTF-16 units, one more than field 'w' allows, while the single byte of odd is half a unit.
  const std::string ok = "abc", too_long = "abcd", odd("\x41", 1), two_units("\x41\0\x42\0", 4);
  struct Case {
    std::vector<cds_value> values;
    cds_status status;
    const char* text;
  } cases[] = {
      {{Null(), Null(), Null(), Null(), Null()}, CDS_CONSTRAINT, "Field 's' must have a value"},
      {{Bytes(too_long), Null(), Null(), Null(), Null()}, CDS_CONSTRAINT, "longer than its size 3"},
      {{Bytes(ok), Int(40000), Null(), Null(), Null()}, CDS_CONSTRAINT, "out of range"},
      {{Bytes(ok), Double(1), Null(), Null(), Null()}, CDS_INVALID_ARGUMENT, "cannot take"},
      {{Bytes(ok), Null(), Bytes(odd), Null(), Null()}, CDS_INVALID_ARGUMENT, "odd number"},
      {{Bytes(ok), Null(), Bytes(two_units), Null(), Null()}, CDS_CONSTRAINT, "longer"},
      {{Bytes(ok), Null(), Null(), Int(2), Null()}, CDS_CONSTRAINT, "out of range"},
      {{Bytes(ok), Null(), Null(), Null(), Int(86400000)}, CDS_CONSTRAINT, "out of range"},
      {{Bytes(ok)}, CDS_INVALID_ARGUMENT, "Expected 5 values, got 1"},
  };
  for (const Case& c : cases) {
    // An arbitrary preset that a refused insert must leave alone.
    cds_record_id id = 77;
    EXPECT_EQ(Api().insert(d.get(), CDS_NO_RECORD, c.values.data(), c.values.size(), &id),
              c.status);
    EXPECT_NE(std::string(Api().last_error()).find(c.text), std::string::npos)
        << Api().last_error();
    EXPECT_EQ(id, 77u) << "out-parameter written on failure";
  }
  // A refused insert leaves neither a record nor an entry in the change log.
  EXPECT_EQ(Count(d.get()), 0u);
  EXPECT_EQ(ChangeCount(d.get()), 0u);
}

// The stored 10 goes through a packet first, so numbering has to resume from what the load brings
// back: the next two nulls become 11 and 12.
TEST(EngineValuesTest, AutoIncrementContinuesAfterTheLargestNumber) {
  DataPtr d = Create({{"id", CDS_FT_AUTOINC}, {"x", CDS_FT_INT32}});
  Append(d.get(), {Int(10), Int(0)});
  DataPtr back = Load(Save(d.get(), CDS_FORM_BINARY));
  cds_record_id a = Append(back.get(), {Null(), Int(1)});
  cds_record_id b = Append(back.get(), {Null(), Int(2)});
  EXPECT_EQ(Get(back.get(), a, 0).u.i, 11);
  EXPECT_EQ(Get(back.get(), b, 0).u.i, 12);
  // A null in a modification keeps the record's number.
  std::vector<cds_value> change = {Null(), Int(3)};
  ASSERT_EQ(Api().modify(back.get(), a, change.data(), change.size()), CDS_OK);
  EXPECT_EQ(Get(back.get(), a, 0).u.i, 11);
}

// The cases cover an empty field list, names that differ only in case, an empty name, a string
// without a size, a size on a type that takes none, and an unknown type. The messages count fields
// from 1.
TEST(EngineValuesTest, CreateDataRefusesBadDescriptions) {
  struct Case {
    std::vector<FieldDesc> fields;
    const char* text;
  } cases[] = {
      {{}, "at least one field"},
      {{{"a", CDS_FT_INT32}, {"A", CDS_FT_INT32}}, "field 2 repeats the name 'A'"},
      {{{"", CDS_FT_INT32}}, "field 1 has a name of 0 bytes (1 to 1024 allowed)"},
      {{{"s", CDS_FT_STRING, 0}}, "field 1 is a string of size 0"},
      {{{"n", CDS_FT_INT32, 4}}, "has size 4 (must be 0)"},
      {{{"x", CDS_FT_INT32, 99}}, "field 1 has unknown type 99"},
  };
  for (const Case& c : cases) {
    std::vector<cds_field_info> infos;
    for (const FieldDesc& s : c.fields) {
      // The name pointer refers to the string inside the case, which outlives the call. Looping by
      // value instead of by reference would leave it dangling.
      infos.push_back({s.name.data(), s.name.size(), s.type, s.size, 0, 0});
      if (s.name == "x") {  // a type number that names no type, as a C caller might pass
        const uint32_t bad = 99;
        infos.back().size = 0;
        // Copying the bytes puts 99 into the enum without a cast to a value the enum may not be
        // able to hold. The size was reset to 0 first so that the type is what gets refused.
        std::memcpy(&infos.back().type, &bad, sizeof bad);
      }
    }
    // A non-null preset, never dereferenced, so that the null check below proves the call wrote
    // the pointer. The call itself returns CDS_CREATE_OK even on refusal; the reason arrives in
    // status.
    cds_data* data = reinterpret_cast<cds_data*>(1);
    cds_status status = CDS_OK;
    EXPECT_EQ(Api().create_data(infos.data(), infos.size(), &data, &status), CDS_CREATE_OK);
    EXPECT_EQ(status, CDS_INVALID_ARGUMENT);
    EXPECT_EQ(data, nullptr);
    EXPECT_NE(std::string(Api().last_error()).find(c.text), std::string::npos)
        << Api().last_error();
  }
}

// Setting A twice leaves one entry with the later value, and setting B to null removes it, so the
// list ends as A=2 alone.
TEST(EngineValuesTest, ParamsAreReplacedAndRemovedByName) {
  DataPtr d = Create({{"x", CDS_FT_INT32}});
  cds_value one = Int(1), two = Int(2), none = Null();
  ASSERT_EQ(Api().set_param(d.get(), "A", 1, &one), CDS_OK);
  ASSERT_EQ(Api().set_param(d.get(), "B", 1, &one), CDS_OK);
  ASSERT_EQ(Api().set_param(d.get(), "A", 1, &two), CDS_OK);
  ASSERT_EQ(Api().set_param(d.get(), "B", 1, &none), CDS_OK);
  EXPECT_EQ(Params(d.get()), std::vector<std::string>{"A=i2"});
  const char* name;
  size_t size;
  cds_value v;
  // One parameter remains, so position 1 is just past the end. Here that is CDS_NOT_FOUND, whereas
  // field_info past its end gives CDS_INVALID_ARGUMENT.
  EXPECT_EQ(Api().param_at(d.get(), 1, &name, &size, &v), CDS_NOT_FOUND);
  EXPECT_EQ(Api().set_param(d.get(), "", 0, &one), CDS_INVALID_ARGUMENT);
}

TEST(EngineValuesTest, DetectFormTellsTheFormsApart) {
  DataPtr d = AllTypeData();
  cds_packet_form form;
  auto binary = Save(d.get(), CDS_FORM_BINARY);
  ASSERT_EQ(Api().detect_form(binary.data(), binary.size(), &form), CDS_OK);
  EXPECT_EQ(form, CDS_FORM_BINARY);
  auto xml = Save(d.get(), CDS_FORM_XML);
  ASSERT_EQ(Api().detect_form(xml.data(), xml.size(), &form), CDS_OK);
  EXPECT_EQ(form, CDS_FORM_XML);
  const std::string garbage = "PK\3\4 not a packet";
  EXPECT_EQ(Api().detect_form(garbage.data(), garbage.size(), &form), CDS_CORRUPTION);
  // Empty input is reported as corruption too, not as either form.
  EXPECT_EQ(Api().detect_form("", 0, &form), CDS_CORRUPTION);
}

TEST(EngineValuesTest, VersionOtherThanOneIsNotOffered) {
  EXPECT_EQ(cds_get_api(CDS_API_VERSION + 1), nullptr);
  EXPECT_EQ(cds_get_api(0), nullptr);
  EXPECT_EQ(Api().version, CDS_API_VERSION);
  // The table's own size must match the struct this test was compiled with, or the two would
  // disagree about its layout.
  EXPECT_EQ(Api().size, sizeof(cds_api));
}

// The natural way to copy a record: its values, as get_value hands them
// out, passed straight to insert or modify. Those pointers lie in the very
// column heap the new value is appended to, so every growth of the heap
// must copy them before it lets go of the old block. Large memo and blob
// values take the heap into pooled blocks, where a freed block is reused
// at once.
TEST(EngineValuesTest, ValuesHandedOutCanBeStoredAgain) {
  DataPtr d = Create({{"s", CDS_FT_STRING, 60},
                      {"w", CDS_FT_WIDESTRING, 30},
                      {"m", CDS_FT_MEMO},
                      {"b", CDS_FT_BLOB}});
  // Makes one record's four values: 50 letters, 25 UTF-16 units, a memo of the given length, and a
  // blob one byte longer filled with the next letter. The memo and blob differ in both length and
  // content, so a mix-up between them shows.
  const auto Record = [](char fill, size_t large) {
    std::string wide;
    for (int i = 0; i < 25; ++i) wide += {fill, '\0'};
    return std::vector<std::string>{std::string(50, fill), wide, std::string(large, fill),
                                    std::string(large + 1, static_cast<char>(fill + 1))};
  };
  const std::vector<std::string> a = Record('a', 70000);
  const std::vector<std::string> b = Record('x', 3);
  for (const auto* original : {&a, &b}) {
    std::vector<cds_value> values;
    for (const std::string& bytes : *original) values.push_back(Bytes(bytes));
    Append(d.get(), values);
  }
  // Returns the engine's own pointers, fetched anew on each call. Copying the bytes into strings
  // here would take away the very overlap being tested.
  const auto ValuesOf = [&](size_t position) {
    std::vector<cds_value> values;
    for (size_t f = 0; f < 4; ++f) values.push_back(Get(d.get(), At(d.get(), position), f));
    return values;
  };
  // Records a, b, a, b, ...: each new one a copy of the record two before.
  constexpr size_t kRecords = 64;
  // Two records exist already, so positions 0 to 61 add 62 more and reach 64. The 32 large ones
  // hold 70000 memo bytes each, 2240000 in total, which forces repeated growth.
  for (size_t position = 0; position + 2 < kRecords; ++position) {
    Append(d.get(), ValuesOf(position));
  }
  ASSERT_EQ(Count(d.get()), kRecords);
  // And the first record made a copy of the second.
  const std::vector<cds_value> second = ValuesOf(1);
  ASSERT_EQ(Api().modify(d.get(), At(d.get(), 0), second.data(), second.size()), CDS_OK)
      << Api().last_error();
  for (size_t position = 0; position < kRecords; ++position) {
    // Odd positions hold b and even ones a, except position 0, which the modification turned into
    // b.
    const std::vector<std::string>& want = position % 2 == 1 || position == 0 ? b : a;
    for (size_t f = 0; f < 4; ++f) {
      const cds_value got = Get(d.get(), At(d.get(), position), f);
      ASSERT_EQ(got.kind, CDS_VK_BYTES);
      // The comparison sits inside EXPECT_TRUE so that a failure does not print two values of
      // 70000 bytes.
      EXPECT_TRUE(std::string(static_cast<const char*>(got.u.bytes.data), got.u.bytes.size) ==
                  want[f])
          << "record " << position << " field " << f << " differs";
    }
  }
}

}  // namespace
}  // namespace enginetest
