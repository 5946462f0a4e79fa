// What the engine accepts through its setters it saves, and what it saves it
// loads again, in both forms: each setter is tried at and past every limit
// that a reader enforces, and an accepted change must survive a save and a
// load unchanged while a refused one is refused with the limit's text.

#include <cmath>
#include <functional>

#include "EngineTestUtil.h"
#include "Snapshot.h"

namespace enginetest {
namespace {

// Everything a packet carries, in comparable form.
std::string Everything(cds_data* d) {
  std::string snapshot, error;
  EXPECT_TRUE(testsupport::Snapshot(d, snapshot, error)) << error;
  return snapshot;
}

// Saves `d` in each form and expects the load to give everything back.
void ExpectBothFormsKeepEverything(cds_data* d, const std::string& what) {
  for (cds_packet_form form : {CDS_FORM_BINARY, CDS_FORM_XML}) {
    std::string error;
    DataPtr loaded = Load(Save(d, form), &error);
    ASSERT_NE(loaded, nullptr) << what << " (form " << form << "): " << error;
    EXPECT_EQ(Everything(loaded.get()), Everything(d)) << what << " (form " << form << ")";
  }
}

std::vector<FieldDesc> Fields() {
  return {{"s", CDS_FT_STRING, 4}, {"w", CDS_FT_WIDESTRING, 2}, {"dt", CDS_FT_DATETIME},
          {"i16", CDS_FT_INT16},   {"d", CDS_FT_DATE},          {"memo", CDS_FT_MEMO}};
}

struct Attempt {
  const char* what;
  std::function<cds_status(cds_data*)> set;
  const char* refusal;  // nullptr when the change is accepted
};

std::vector<Attempt> Attempts() {
  static const std::string kName1024(1024, 'N');
  static const std::string kName1025(1025, 'N');
  static const std::string kAllBytes = [] {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
  }();
  static const std::string kPair("\x3d\xd8\x00\xde", 4);  // U+1F600
  static const std::string kLoneHigh("\x3d\xd8\x41\x00", 4);
  static const std::string kLowFirst("\x00\xde\x3d\xd8", 4);
  static const std::string kFour("abcd"), kFive("abcde"), kShort("x");
  auto param = [](std::string name, cds_value value) {
    return
        [name, value](cds_data* d) { return Api().set_param(d, name.data(), name.size(), &value); };
  };
  auto prop = [](size_t field, std::string name, cds_value value) {
    return [field, name, value](cds_data* d) {
      return Api().set_field_prop(d, field, name.data(), name.size(), &value);
    };
  };
  // Inserts a row whose field `field` holds `value`, the others null.
  auto insert = [](size_t field, cds_value value) {
    return [field, value](cds_data* d) {
      std::vector<cds_value> row(Fields().size(), Null());
      row[field] = value;
      cds_record_id id = CDS_NO_RECORD;
      return Api().insert(d, CDS_NO_RECORD, row.data(), row.size(), &id);
    };
  };
  auto modify = [](size_t field, cds_value value) {
    return [field, value](cds_data* d) {
      std::vector<cds_value> row(Fields().size(), Null());
      row[field] = value;
      return Api().modify(d, At(d, 0), row.data(), row.size());
    };
  };
  cds_value huge = Bytes(kShort);
  huge.u.bytes.size = size_t{UINT32_MAX} + 1;  // never read: the size is refused first
  const double nan = std::nan("");
  return {
      {"a one-byte parameter name", param(kShort, Int(1)), nullptr},
      {"a 1024-byte parameter name", param(kName1024, Int(1)), nullptr},
      {"a 1025-byte parameter name", param(kName1025, Int(1)),
       "Parameter has a name of 1025 bytes (1 to 1024 allowed)"},
      {"an empty parameter name", param(std::string(), Int(1)),
       "Parameter has a name of 0 bytes (1 to 1024 allowed)"},
      {"a parameter of every byte", param(kAllBytes.substr(1, 200), Bytes(kAllBytes)), nullptr},
      {"a NaN parameter", param(kShort, Double(nan)), nullptr},
      {"a parameter value over 4 GiB", param(kShort, huge),
       "Parameter has a value of 4294967296 bytes (at most 4294967295)"},
      {"a 1024-byte property name", prop(1, kName1024, Bytes(kAllBytes)), nullptr},
      {"a 1025-byte property name", prop(1, kName1025, Int(0)),
       "Property of field 2 has a name of 1025 bytes (1 to 1024 allowed)"},
      {"a property value over 4 GiB", prop(0, kShort, huge),
       "Property of field 1 has a value of 4294967296 bytes (at most 4294967295)"},
      {"a string of its full size", insert(0, Bytes(kFour)), nullptr},
      {"a string past its size", insert(0, Bytes(kFive)),
       "Field 's' value of 5 bytes is longer than its size 4"},
      {"a wide string with a surrogate pair", insert(1, Bytes(kPair)), nullptr},
      // Values of their field's kind that mean nothing in its type are
      // refused as the readers refuse them.
      {"a wide string with a lone high surrogate", insert(1, Bytes(kLoneHigh)),
       "Field 'w' value: code unit 1 is an unpaired surrogate (not UTF-16)"},
      {"a wide string with a low surrogate first", modify(1, Bytes(kLowFirst)),
       "Field 'w' value: code unit 1 is an unpaired surrogate (not UTF-16)"},
      {"a negative date-time", insert(2, Double(-1.75)),
       "Field 'dt' value: date-time -1.75 is not a day from 0001-01-01 to 9999-12-31"},
      {"a NaN date-time", insert(2, Double(nan)),
       "Field 'dt' value: date-time nan is not a day from 0001-01-01 to 9999-12-31"},
      {"an infinite date-time", modify(2, Double(-INFINITY)),
       "Field 'dt' value: date-time -inf is not a day from 0001-01-01 to 9999-12-31"},
      {"the first moment", insert(2, Double(1.0)), nullptr},
      {"the last millisecond", insert(2, Double(3652059 + 86399999 / 86400000.0)), nullptr},
      {"the last date", insert(4, Int(3652059)), nullptr},
      {"a date after the last", modify(4, Int(3652060)),
       "Field 'd' value 3652060 is out of range (1 to 3652059)"},
      {"the smallest int16", insert(3, Int(-32768)), nullptr},
      {"an int16 too small", insert(3, Int(-32769)),
       "Field 'i16' value -32769 is out of range (-32768 to 32767)"},
      {"a memo of every byte", modify(5, Bytes(kAllBytes)), nullptr},
  };
}

TEST(EngineSetterLimitsTest, WhatTheSettersAcceptSurvivesASaveAndALoad) {
  for (const Attempt& attempt : Attempts()) {
    DataPtr d = Create(Fields());
    Append(d.get(), std::vector<cds_value>(Fields().size(), Null()));
    const cds_status status = attempt.set(d.get());
    if (attempt.refusal != nullptr) {
      EXPECT_NE(status, CDS_OK) << attempt.what;
      EXPECT_EQ(std::string(Api().last_error()), attempt.refusal) << attempt.what;
      continue;
    }
    ASSERT_EQ(status, CDS_OK) << attempt.what << ": " << Api().last_error();
    ExpectBothFormsKeepEverything(d.get(), attempt.what);
  }
}

// Wide fixed slots whose values are null, empty or short save to a document
// far smaller than the slots: it must load all the same, in both forms, as
// must the widest row of every width the setters accept.
TEST(EngineSetterLimitsTest, WideFieldsWithNullAndShortValuesSurviveASaveAndALoad) {
  const std::vector<FieldDesc> fields = {{"s", CDS_FT_STRING, 65535},
                                         {"w", CDS_FT_WIDESTRING, 32767},
                                         {"m", CDS_FT_MEMO},
                                         {"b", CDS_FT_BLOB}};
  // The values point into these, which outlive every row.
  static const std::string kEmpty, kX("x"), kWideUnit("\x41\x00", 2);
  struct Case {
    const char* what;
    int rows;
    std::vector<cds_value> row;
  } cases[] = {
      {"one null row", 1, {Null(), Null(), Null(), Null()}},
      {"40 null rows", 40, {Null(), Null(), Null(), Null()}},
      {"300 null rows", 300, {Null(), Null(), Null(), Null()}},
      {"200 empty rows", 200, {Bytes(kEmpty), Bytes(kEmpty), Bytes(kEmpty), Bytes(kEmpty)}},
      {"200 short rows", 200, {Bytes(kX), Bytes(kWideUnit), Bytes(kX), Bytes(kX)}},
  };
  for (const Case& c : cases) {
    DataPtr d = Create(fields);
    for (int i = 0; i < c.rows; ++i) Append(d.get(), c.row);
    ExpectBothFormsKeepEverything(d.get(), c.what);
  }
}

// Strings of every short size, so that each way a value is copied between
// its slot and the packet meets the column's first and last slots: values
// of every length up to the size, nulls among them, rows in an order other
// than their slots' (an insertion in front) and a before-image. A second
// column follows, so the first one's values are not the packet's last.
TEST(EngineSetterLimitsTest, ShortStringsOfEverySizeSurviveASaveAndALoad) {
  static const std::string kLetters(80, 'q');
  static const std::string kUnits = [] {
    std::string units;
    for (int i = 0; i < 40; ++i) units += std::string("\x41\x04", 2);  // U+0441
    return units;
  }();
  for (uint32_t size = 1; size <= 34; ++size) {
    const bool wide = size % 2 == 0;
    const uint32_t declared = wide ? size / 2 : size;
    DataPtr d = Create(
        {{"s", wide ? CDS_FT_WIDESTRING : CDS_FT_STRING, declared}, {"after", CDS_FT_STRING, 80}});
    const std::string what =
        (wide ? "wide string of size " : "string of size ") + std::to_string(declared);
    std::vector<std::string> values;
    for (uint32_t r = 0; r < 3 * declared + 5; ++r) {
      const size_t units = (r * 7) % (declared + 1);
      values.push_back(wide ? kUnits.substr(0, 2 * units) : kLetters.substr(0, units));
    }
    for (size_t r = 0; r < values.size(); ++r) {
      const cds_value row[] = {r % 5 == 3 ? Null() : Bytes(values[r]), Bytes(kLetters)};
      const cds_record_id before = r == values.size() - 1 ? At(d.get(), 0) : CDS_NO_RECORD;
      cds_record_id id = CDS_NO_RECORD;
      ASSERT_EQ(Api().insert(d.get(), before, row, 2, &id), CDS_OK)
          << what << ": " << Api().last_error();
    }
    const cds_value changed[] = {Bytes(values.back()), Null()};
    ASSERT_EQ(Api().modify(d.get(), At(d.get(), 1), changed, 2), CDS_OK) << what;
    ExpectBothFormsKeepEverything(d.get(), what);
    DataPtr loaded = Load(Save(d.get(), CDS_FORM_BINARY));
    ASSERT_TRUE(loaded) << what;
    EXPECT_EQ(Save(loaded.get(), CDS_FORM_BINARY), Save(d.get(), CDS_FORM_BINARY)) << what;
  }
}

TEST(EngineSetterLimitsTest, FieldDescriptionsAtTheirLimitsSurviveASaveAndALoad) {
  const std::string name1024(1024, 'F');
  const std::vector<FieldDesc> fields = {{name1024, CDS_FT_STRING, 65535},
                                         {"w", CDS_FT_WIDESTRING, 32767}};
  DataPtr d = Create(fields);
  const std::string value(65535, 'v');
  Append(d.get(), {Bytes(value), Null()});
  ExpectBothFormsKeepEverything(d.get(), "fields at their limits");
  const std::string name1025(1025, 'F');
  const cds_field_info tooLong[] = {{name1025.data(), name1025.size(), CDS_FT_INT32, 0, 0, 0}};
  cds_data* refused = nullptr;
  cds_status status = CDS_OK;
  ASSERT_EQ(Api().create_data(tooLong, 1, &refused, &status), CDS_CREATE_OK);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(std::string(Api().last_error()),
            "field 1 has a name of 1025 bytes (1 to 1024 allowed)");
}

}  // namespace
}  // namespace enginetest
