// Many records appended in one call: the data, the log and the packet are
// what inserting them one by one at the end makes, and a refused record
// keeps the ones before it and gives insert's status and text. Each with
// an auto-increment field, whose numbers are filled record by record, and
// without one, when the records go in a column at a time.
#include <string>
#include <utility>
#include <vector>

#include "EngineTestUtil.h"

namespace enginetest {
namespace {

const std::vector<FieldDesc> kFields = {
    {"s", CDS_FT_STRING, 4, CDS_FIELD_REQUIRED},
    {"w", CDS_FT_WIDESTRING, 2},
    {"i16", CDS_FT_INT16},
    {"i32", CDS_FT_INT32},
    {"i64", CDS_FT_INT64},
    {"u16", CDS_FT_UINT16},
    {"n", CDS_FT_AUTOINC},
    {"b", CDS_FT_BOOLEAN},
    {"f", CDS_FT_FLOAT},
    {"c", CDS_FT_CURRENCY},
    {"d", CDS_FT_DATE},
    {"t", CDS_FT_TIME},
    {"dt", CDS_FT_DATETIME},
    {"m", CDS_FT_MEMO},
    {"bl", CDS_FT_BLOB},
};

constexpr size_t kAutoInc = 6;

// The fields of one test: all of kFields, or all but the auto-increment.
struct Shape {
  const char* name;
  bool autoInc;
  std::vector<FieldDesc> fields;
  size_t width() const { return fields.size(); }
  // kFields' index `field` in these fields.
  size_t Index(size_t field) const { return !autoInc && field > kAutoInc ? field - 1 : field; }
};

std::vector<Shape> Shapes() {
  std::vector<FieldDesc> plain = kFields;
  plain.erase(plain.begin() + kAutoInc);
  return {{"with an auto-increment", true, kFields}, {"without one", false, plain}};
}

// Record r's values; auto-increment numbers given on some, left to the
// engine on others.
std::vector<cds_value> Record(int r, std::vector<std::string>& keep) {
  keep.push_back(std::string(1, static_cast<char>('a' + r % 26)) + std::to_string(r % 100));
  keep.push_back(std::string("x\0", 2));
  keep.push_back(std::string(static_cast<size_t>(r % 5), 'm'));
  keep.push_back(std::string("\0\1", 2));
  const std::string& s = keep[keep.size() - 4];
  const std::string& w = keep[keep.size() - 3];
  const std::string& m = keep[keep.size() - 2];
  const std::string& bl = keep[keep.size() - 1];
  return {Bytes(s),
          r % 3 == 0 ? Null() : Bytes(w),
          Int(r % 7 - 3),
          Int(r * 1000),
          Int(int64_t{r} << 33),
          Int(r % 60000),
          r % 4 == 1 ? Int(100 + r) : Null(),
          Int(r % 2),
          Double(r / 8.0),
          Double(r * 0.25),
          Int(730000 + r),
          Int(r * 1000 % 86400000),
          Double(730000.5 + r),
          Bytes(m),
          r % 5 == 0 ? Null() : Bytes(bl)};
}

std::vector<cds_value> Rows(const Shape& shape, int first, int count,
                            std::vector<std::string>& keep) {
  keep.reserve(4 * static_cast<size_t>(first + count) + 8);  // the values point into it
  std::vector<cds_value> values;
  for (int r = first; r < first + count; ++r) {
    std::vector<cds_value> row = Record(r, keep);
    if (!shape.autoInc) row.erase(row.begin() + kAutoInc);
    values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

cds_status AppendAll(const Shape& shape, cds_data* d, const std::vector<cds_value>& values,
                     size_t records) {
  return Api().append_records(d, values.data(), shape.width(), records, 0, 0);
}

// Inserts records [0, records) of `values` one by one at the end.
void InsertEach(const Shape& shape, cds_data* d, const std::vector<cds_value>& values,
                size_t records) {
  for (size_t r = 0; r < records; ++r) {
    Append(d, std::vector<cds_value>(values.begin() + r * shape.width(),
                                     values.begin() + (r + 1) * shape.width()));
  }
}

// The same records inserted one by one and appended in calls of several
// sizes: equal tables, logs and packets in both forms, also under an
// ordering in force, which places each appended record, and whatever room
// the calls ask for (none, too little, plenty, more than memory holds).
TEST(EngineAppendRecordsTest, MakesWhatInsertMakes) {
  for (const Shape& shape : Shapes()) {
    for (const auto& [ordered, room] :
         {std::pair<bool, size_t>{false, 0}, std::pair<bool, size_t>{false, 25},
          std::pair<bool, size_t>{true, 1000}, std::pair<bool, size_t>{true, 0},
          std::pair<bool, size_t>{false, SIZE_MAX}}) {
      SCOPED_TRACE(std::string(shape.name) + ", " + (ordered ? "ordered" : "default order") +
                   ", room " + std::to_string(room));
      DataPtr inserted = Create(shape.fields);
      DataPtr appended = Create(shape.fields);
      const size_t order[] = {2, 0};
      if (ordered) {
        ASSERT_EQ(Api().set_order(inserted.get(), order, 2), CDS_OK);
        ASSERT_EQ(Api().set_order(appended.get(), order, 2), CDS_OK);
      }
      std::vector<std::string> keep;
      const std::vector<cds_value> values = Rows(shape, 0, 40, keep);
      InsertEach(shape, inserted.get(), values, 40);
      size_t done = 0;
      for (const size_t calls : {1, 0, 7, 32}) {
        ASSERT_EQ(Api().append_records(appended.get(), values.data() + done * shape.width(),
                                       shape.width(), calls, room, 0),
                  CDS_OK)
            << Api().last_error();
        done += calls;
      }
      EXPECT_EQ(Table(appended.get()), Table(inserted.get()));
      EXPECT_EQ(ChangeCount(appended.get()), 40u);
      for (const cds_packet_form form : {CDS_FORM_BINARY, CDS_FORM_XML}) {
        EXPECT_EQ(Save(appended.get(), form), Save(inserted.get(), form));
      }
      ASSERT_EQ(Api().merge_changes(appended.get()), CDS_OK);
      ASSERT_EQ(Api().merge_changes(inserted.get()), CDS_OK);
      EXPECT_EQ(Save(appended.get(), CDS_FORM_BINARY), Save(inserted.get(), CDS_FORM_BINARY));
    }
  }
}

// A refusal in the third of five records: the first two stay, and the
// status and text are insert's for that record after the first two, not
// those of a refusal later in its record or in an earlier field of a later
// record.
TEST(EngineAppendRecordsTest, RefusedRecordKeepsTheOnesBeforeIt) {
  struct Case {
    const char* what;
    size_t field;
    cds_value value;
  };
  const std::string tooLong = "12345";
  cds_value badKind = Int(1);
  badKind.kind = static_cast<cds_value_kind>(9);
  const Case cases[] = {
      {"required null", 0, Null()},
      {"string too long", 0, Bytes(tooLong)},
      {"int16 out of range", 2, Int(40000)},
      {"wrong kind for the field", 3, Double(1.5)},
      {"unknown kind", 8, badKind},
      {"auto-increment beyond 32 bits", 6, Int(int64_t{1} << 40)},
  };
  cds_value noBytes = Null();
  noBytes.kind = CDS_VK_BYTES;  // a blob's two bytes, missing
  noBytes.u.bytes.data = nullptr;
  noBytes.u.bytes.size = 2;
  for (const Shape& shape : Shapes()) {
    for (const Case& c : cases) {
      if (!shape.autoInc && c.field == kAutoInc) continue;
      SCOPED_TRACE(std::string(shape.name) + ", " + c.what);
      std::vector<std::string> keep;
      std::vector<cds_value> values = Rows(shape, 0, 5, keep);
      const size_t w = shape.width();
      values[2 * w + shape.Index(c.field)] = c.value;
      values[2 * w + w - 1] = noBytes;
      values[3 * w] = Null();

      DataPtr inserted = Create(shape.fields);
      InsertEach(shape, inserted.get(), values, 2);
      cds_record_id id = CDS_NO_RECORD;
      const cds_status expected =
          Api().insert(inserted.get(), CDS_NO_RECORD, values.data() + 2 * w, w, &id);
      ASSERT_NE(expected, CDS_OK);
      const std::string expectedText = Api().last_error();

      DataPtr appended = Create(shape.fields);
      EXPECT_EQ(AppendAll(shape, appended.get(), values, 5), expected);
      EXPECT_EQ(Api().last_error(), expectedText);
      EXPECT_EQ(Count(appended.get()), 2u);
      EXPECT_EQ(ChangeCount(appended.get()), 2u);
      EXPECT_EQ(Save(appended.get(), CDS_FORM_BINARY), Save(inserted.get(), CDS_FORM_BINARY));
    }
  }
}

TEST(EngineAppendRecordsTest, WrongShapesAreRefusedWithNothingKept) {
  const Shape shape = Shapes()[0];
  DataPtr d = Create(kFields);
  std::vector<std::string> keep;
  const std::vector<cds_value> values = Rows(shape, 0, 2, keep);
  EXPECT_EQ(Api().append_records(d.get(), values.data(), kFields.size() - 1, 2, 10, 0),
            CDS_INVALID_ARGUMENT);
  EXPECT_EQ(std::string(Api().last_error()), "Expected 15 values, got 14");
  EXPECT_EQ(Api().append_records(d.get(), nullptr, kFields.size(), 1, 0, 0), CDS_INVALID_ARGUMENT);
  EXPECT_EQ(Api().append_records(nullptr, values.data(), kFields.size(), 1, 0, 0),
            CDS_INVALID_ARGUMENT);
  EXPECT_EQ(Api().append_records(d.get(), nullptr, kFields.size(), 0, 0, 0), CDS_OK);
  EXPECT_EQ(Count(d.get()), 0u);
  EXPECT_EQ(ChangeCount(d.get()), 0u);
}

// Unlogged, the records are the base data insert and merge_changes make,
// which only data with an empty log takes.
TEST(EngineAppendRecordsTest, AsBaseMakesWhatInsertAndMergeMake) {
  for (const Shape& shape : Shapes()) {
    std::vector<std::string> keep;
    const std::vector<cds_value> values = Rows(shape, 0, 30, keep);
    for (const bool ordered : {false, true}) {
      SCOPED_TRACE(std::string(shape.name) + ", " + (ordered ? "ordered" : "default order"));
      DataPtr inserted = Create(shape.fields);
      DataPtr based = Create(shape.fields);
      const size_t order[] = {5};
      if (ordered) {
        ASSERT_EQ(Api().set_order(inserted.get(), order, 1), CDS_OK);
        ASSERT_EQ(Api().set_order(based.get(), order, 1), CDS_OK);
      }
      InsertEach(shape, inserted.get(), values, 30);
      ASSERT_EQ(Api().merge_changes(inserted.get()), CDS_OK);
      for (const size_t first : {0, 10}) {
        ASSERT_EQ(Api().append_records(based.get(), values.data() + first * shape.width(),
                                       shape.width(), first == 0 ? 10 : 20, 64, CDS_APPEND_AS_BASE),
                  CDS_OK)
            << Api().last_error();
      }
      EXPECT_EQ(ChangeCount(based.get()), 0u);
      EXPECT_EQ(Table(based.get()), Table(inserted.get()));
      for (const cds_packet_form form : {CDS_FORM_BINARY, CDS_FORM_XML}) {
        EXPECT_EQ(Save(based.get(), form), Save(inserted.get(), form));
      }
    }
  }
  const Shape shape = Shapes()[1];
  std::vector<std::string> keep;
  const std::vector<cds_value> values = Rows(shape, 0, 1, keep);
  DataPtr logged = Create(shape.fields);
  ASSERT_EQ(AppendAll(shape, logged.get(), values, 1), CDS_OK);
  EXPECT_EQ(
      Api().append_records(logged.get(), values.data(), shape.width(), 1, 0, CDS_APPEND_AS_BASE),
      CDS_INVALID_ARGUMENT);
  std::vector<cds_value> refused(values.begin(), values.begin() + shape.width());
  refused[0] = Null();  // a required field's null: the log is judged first
  EXPECT_EQ(
      Api().append_records(logged.get(), refused.data(), shape.width(), 1, 0, CDS_APPEND_AS_BASE),
      CDS_INVALID_ARGUMENT);
  EXPECT_EQ(Api().append_records(logged.get(), values.data(), shape.width(), 1, 0, 0x2u),
            CDS_INVALID_ARGUMENT);
  EXPECT_EQ(Count(logged.get()), 1u);
}

}  // namespace
}  // namespace enginetest
