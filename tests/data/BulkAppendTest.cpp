// The bulk append against the record-by-record one it stands for: Append,
// SetAsValue of each non-null value and Post. The same records end up in
// the dataset and its log, and a refused record gives the same message,
// the records before it kept.

#include "DataTestSupport.h"
#include "data/Fields.h"

namespace datatest {
namespace {

using data::FieldValue;
using data::TFieldType;

std::unique_ptr<data::TClientDataSet> NewBulkDataSet() {
  auto ds = std::make_unique<data::TClientDataSet>(nullptr);
  ds->SetName("ClientDataSet1");
  ds->FieldDefs().Add("name", TFieldType::ftString, 5);
  ds->FieldDefs().Add("qty", TFieldType::ftSmallint);
  ds->FieldDefs().Add("note", TFieldType::ftString, 10);
  ds->CreateDataSet();
  ds->Fields(0).SetRequired(true);
  ds->Fields(2).SetReadOnly(true);
  return ds;
}

using Records = std::vector<std::vector<FieldValue>>;

FieldValue Text(const char* text) { return FieldValue::Bytes(text); }

// Posts the records one by one; returns the refusal, "" for none.
std::string PostEach(data::TClientDataSet& ds, const Records& records) {
  return Failure([&] {
    for (const auto& record : records) {
      ds.Append();
      for (std::size_t f = 0; f < record.size(); ++f) {
        if (!record[f].IsNull()) ds.Fields(static_cast<int>(f)).SetAsValue(record[f]);
      }
      ds.Post();
    }
  });
}

class BulkAppendTest : public DataTest {};

TEST_F(BulkAppendTest, StoresAndRefusesAsPostingEachRecord) {
  const FieldValue null = FieldValue::Null();
  struct Case {
    const char* what;
    Records records;
    std::size_t kept;
  };
  const Case cases[] = {
      {"all taken", {{Text("a"), FieldValue::Integer(1), null}, {Text("b"), null, null}}, 2},
      {"a required field's null, by the data layer",
       {{Text("a"), null, null}, {Text("b"), null, null}, {null, FieldValue::Integer(3), null}},
       2},
      {"a read-only field's value, by the data layer",
       {{Text("a"), null, null}, {Text("b"), null, Text("note")}},
       1},
      {"a number out of range, by the engine",
       {{Text("a"), null, null}, {Text("b"), FieldValue::Integer(70000), null}},
       1},
      {"a text too long, by the engine", {{Text("toolong"), null, null}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto posted = NewBulkDataSet();
    const std::string expected = PostEach(*posted, c.records);
    EXPECT_EQ(expected.empty(), c.kept == c.records.size()) << expected;
    if (!expected.empty()) posted->Cancel();

    auto bulk = NewBulkDataSet();
    std::vector<FieldValue> values;
    for (const auto& record : c.records) values.insert(values.end(), record.begin(), record.end());
    std::size_t appended = 99;
    EXPECT_EQ(Failure([&] { bulk->AppendRecords(values, appended); }), expected);
    EXPECT_EQ(appended, c.kept);
    EXPECT_EQ(bulk->RecordCount(), posted->RecordCount());
    EXPECT_EQ(bulk->ChangeCount(), posted->ChangeCount());
    for (const char* field : {"name", "qty", "note"}) {
      EXPECT_EQ(Column(*bulk, field), Column(*posted, field)) << field;
    }
    EXPECT_EQ(bulk->State(), data::TDataSetState::dsBrowse);
  }
}

// Making a dataset: the records are its base data, nothing logged, and a
// dataset with a logged change refuses that.
TEST_F(BulkAppendTest, AsBaseLeavesTheLogEmpty) {
  auto ds = NewBulkDataSet();
  std::vector<FieldValue> values = {Text("a"), FieldValue::Integer(1), FieldValue::Null(),
                                    Text("b"), FieldValue::Integer(2), FieldValue::Null()};
  std::size_t appended = 0;
  ds->AppendRecords(values, appended, 10, data::TClientDataSet::Logging::kAsBase);
  EXPECT_EQ(appended, 2u);
  EXPECT_EQ(ds->ChangeCount(), 0);
  EXPECT_EQ(Column(*ds, "name"), (std::vector<std::string>{"a", "b"}));
  ds->Append();
  ds->Fields(0).SetAsValue(Text("c"));
  ds->Post();
  std::vector<FieldValue> more = {Text("d"), FieldValue::Null(), FieldValue::Null()};
  EXPECT_NE(Failure([&] {
              ds->AppendRecords(more, appended, 0, data::TClientDataSet::Logging::kAsBase);
            }),
            "");
  EXPECT_EQ(appended, 0u);
  EXPECT_EQ(ds->RecordCount(), 3);
}

}  // namespace
}  // namespace datatest
