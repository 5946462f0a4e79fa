// Ordering on field names: the list rules, the lookup without
// regard to case, and that the order is built anew at every open.

#include "DataTestSupport.h"
#include "data/TField.h"

namespace datatest {
namespace {

using Texts = std::vector<std::string>;

class OrderingTest : public DataTest {
 protected:
  core::String file{dir / "xxx.cds"};
  // t1 has ties so the second key shows; the default order is by insertion.
  void SetUp() override {
    DataTest::SetUp();
    WritePacket(file, DefaultSchema(), {{"3", "c"}, {"1", "z"}, {"2", "b"}, {"1", "a"}});
  }
};

TEST_F(OrderingTest, FieldNameListsAreSplitTrimmedAndMatchedWithoutCase) {
  struct Case {
    const char* indexFieldNames;
    Texts names;
  };
  const Case cases[] = {
      {"", {"c", "z", "b", "a"}},    // no ordering: the default order
      {"t1", {"z", "a", "b", "c"}},  // ties keep the default order
      {"T1", {"z", "a", "b", "c"}},
      {" \tt1\r\n", {"z", "a", "b", "c"}},
      {"t1;", {"z", "a", "b", "c"}},
      {"t1;name", {"a", "z", "b", "c"}},
      {" t1 ; NAME ", {"a", "z", "b", "c"}},
      {"name;t1", {"a", "b", "c", "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("IndexFieldNames \"") + c.indexFieldNames + "\"");
    auto ds = NewDataSet(file);
    ds->SetIndexFieldNames(c.indexFieldNames);
    ds->Open();
    EXPECT_EQ(Column(*ds, "name"), c.names);
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Close();
  }
}

TEST_F(OrderingTest, EachUnknownNameFailsWithItsOwnName) {
  const std::pair<const char*, const char*> cases[] = {
      {"t1;nope", "EDatabaseError: ClientDataSet1: Field 'nope' not found"},
      {"t2", "EDatabaseError: ClientDataSet1: Field 't2' not found"},
      {";t1", "EDatabaseError: ClientDataSet1: Field '' not found"},
  };
  for (const auto& [names, message] : cases) {
    SCOPED_TRACE(names);
    auto ds = NewDataSet(file);
    ds->SetIndexFieldNames(names);
    EXPECT_EQ(Failure([&] { ds->Open(); }), message);
    EXPECT_FALSE(ds->Active());
  }
}

TEST_F(OrderingTest, AFieldNamedT1CountsAsT1) {
  const core::String upper{dir / "upper.cds"};
  WritePacket(upper, {{"T1", data::TFieldType::ftInteger}}, {{"2"}, {"1"}});
  auto ds = NewDataSet(upper);
  ds->SetIndexFieldNames("t1");
  ds->Open();
  EXPECT_EQ(Column(*ds, "T1"), (Texts{"1", "2"}));
}

// Button2 then Button1: the second open asks for no order and gets the
// default one; the file written in between keeps the default order too.
TEST_F(OrderingTest, IndexThenNoIndexGivesTheDefaultOrder) {
  auto ds = NewDataSet(file);
  ds->SetIndexFieldNames("t1");
  ds->Open();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"z", "a", "b", "c"}));
  ds->Close();
  ds->SetIndexFieldNames("");
  ds->Open();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"c", "z", "b", "a"}));
}

TEST_F(OrderingTest, AssigningOnAClosedDataSetOnlyRecordsTheText) {
  auto ds = NewDataSet(file);
  AttachedLink link(*ds);
  const std::string before = ReadText(file);
  ds->SetIndexFieldNames("no such field");
  EXPECT_EQ(ds->IndexFieldNames(), core::String("no such field"));
  EXPECT_FALSE(ds->Active());
  EXPECT_TRUE(link.events.empty());
  EXPECT_EQ(ReadText(file), before);
}

// The stored index definition is never used: only an index chosen by name
// would consult it.
TEST_F(OrderingTest, StoredIndexDefinitionIsUsedOnlyWhenChosenByName) {
  auto ds = NewDataSet(file);
  ds->Open();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"c", "z", "b", "a"}));
  ds->Close();
  ds->SetIndexName("ClientDataSet1Index1");
  ds->Open();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"z", "a", "b", "c"}));
  ds->Close();
  ds->SetIndexName("Nope");
  EXPECT_EQ(Failure([&] { ds->Open(); }), "EDatabaseError: ClientDataSet1: Index 'Nope' not found");
  EXPECT_EQ(ds->IndexDefs().Count(), 1);
  // StoreDefs only marks the collections for storing; a change sets it.
  ds->SetStoreDefs(false);
  ds->IndexDefs().Add("Other", "name");
  EXPECT_TRUE(ds->StoreDefs());
}

TEST_F(OrderingTest, ChangingTheIndexOfAnOpenDataSetKeepsTheCurrentRecord) {
  auto ds = NewDataSet(file);
  ds->Open();
  ds->MoveBy(2);  // "b"
  ds->SetIndexFieldNames("name");
  EXPECT_EQ(Column(*ds, "name"), (Texts{"a", "b", "c", "z"}));
  EXPECT_EQ(ds->FieldByName("name").DisplayText(), core::String("b"));
  EXPECT_EQ(ds->RecNo(), 2);
}

}  // namespace
}  // namespace datatest
