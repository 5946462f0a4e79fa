// ReadFieldValues: a field's posted values for a run of records in the
// order in force, as views; what each view shows must be what the field
// shows record by record, before and after a posted change, and a run
// past the last record or on a closed dataset is refused.

#include "DataTestSupport.h"
#include "data/TField.h"

namespace datatest {
namespace {

// The texts a run of views shows: t1's integers as digits, name's bytes,
// "null" for a null.
std::vector<std::string> Shown(const data::TClientDataSet& ds, int field, std::size_t from,
                               std::size_t count) {
  std::vector<data::FieldView> views(count);
  ds.ReadFieldValues(field, from, count, views.data());
  std::vector<std::string> shown;
  for (const data::FieldView& v : views) {
    if (v.kind == data::FieldValue::kNull) {
      shown.push_back("null");
    } else if (v.kind == data::FieldValue::kInteger) {
      shown.push_back(std::to_string(v.i));
    } else {
      shown.emplace_back(v.bytes);
    }
  }
  return shown;
}

class BulkReadTest : public DataTest {
 protected:
  core::String file{dir / "bulk.cds"};
  void SetUp() override {
    DataTest::SetUp();
    WritePacket(file, DefaultSchema(), {{"3", "c"}, {"1", "z"}, {"", "b"}, {"1", "a"}});
  }
};

TEST_F(BulkReadTest, ARunShowsWhatTheFieldsShowInTheOrderInForce) {
  for (const char* order : {"", "t1;name"}) {
    SCOPED_TRACE(std::string("IndexFieldNames \"") + order + "\"");
    auto ds = NewDataSet(file);
    ds->SetIndexFieldNames(order);
    ds->Open();
    std::vector<std::string> t1 = Column(*ds, "t1");
    for (std::string& text : t1) text = text.empty() ? "null" : text;
    const std::vector<std::string> names = Column(*ds, "name");
    EXPECT_EQ(Shown(*ds, 0, 0, 4), t1);
    EXPECT_EQ(Shown(*ds, 1, 0, 4), names);
    EXPECT_EQ(Shown(*ds, 1, 1, 2), std::vector<std::string>(names.begin() + 1, names.begin() + 3));

    // A posted change shows; the record being edited shows its posted value.
    ds->First();
    ds->Edit();
    ds->FieldByName("name").SetText("edited");
    EXPECT_EQ(Shown(*ds, 1, 0, 1), std::vector<std::string>{names[0]});
    ds->Post();
    EXPECT_EQ(Shown(*ds, 1, 0, 4), Column(*ds, "name"));
    EXPECT_EQ(Column(*ds, "name")[0], "edited");
    ds->Close();
  }
}

TEST_F(BulkReadTest, ARunPastTheLastRecordOrOnAClosedDataSetIsRefused) {
  auto ds = NewDataSet(file);
  std::vector<data::FieldView> views(5);
  EXPECT_EQ(Failure([&] { ds->ReadFieldValues(0, 0, 1, views.data()); }),
            "EDatabaseError: ClientDataSet1: Cannot perform this operation on a closed dataset");
  ds->Open();
  EXPECT_EQ(Failure([&] { ds->ReadFieldValues(0, 2, 3, views.data()); }),
            "EDBClient: No 3 records from position 2 (4 records)");
  EXPECT_EQ(Failure([&] { ds->ReadFieldValues(2, 0, 1, views.data()); }),
            "EDBClient: Field index 2 out of range (2 fields)");
  EXPECT_EQ(Failure([&] { ds->ReadFieldValues(0, 4, 0, views.data()); }), "");
}

}  // namespace
}  // namespace datatest
