// Position in the current order: the at-start and at-end flags, moves that
// clamp at both ends, and the rows the controls draw.

#include "DataTestSupport.h"
#include "data/TField.h"

namespace datatest {
namespace {

class NavigationTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    WritePacket(file, DefaultSchema(), {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}});
    ds = NewDataSet(file);
    source.SetDataSet(ds.get());
    link.SetDataSource(&source);
    ds->Open();
    link.Clear();
  }
  std::string Where() {
    return std::to_string(ds->RecNo()) + (ds->Bof() ? " bof" : "") + (ds->Eof() ? " eof" : "");
  }
  core::String file{dir / "xxx.cds"};
  std::unique_ptr<data::TClientDataSet> ds;
  data::TDataSource source{nullptr};
  RecordingLink link;
};

TEST_F(NavigationTest, MovesClampAndSetTheFlagsOnlyWhenAnEndIsPassed) {
  struct Step {
    const char* action;
    int distance;
    int moved;
    const char* where;
  };
  const Step steps[] = {
      {"open", 0, 0, "1 bof"},        {"by", 1, 1, "2"},
      {"by", 5, 2, "4 eof"},          {"by", -1, -1, "3"},
      {"by", -3, -2, "1 bof"},        {"last", 0, 0, "4 eof"},
      {"first", 0, 0, "1 bof"},       {"by", 3, 3, "4"},
      {"by", 1, 0, "4 eof"},          {"by", -2147483647, -3, "1 bof"},
      {"by", 2147483647, 3, "4 eof"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.action) + " " + std::to_string(step.distance));
    const std::string action = step.action;
    if (action == "by") {
      EXPECT_EQ(ds->MoveBy(step.distance), step.moved);
    } else if (action == "last") {
      ds->Last();
    } else if (action == "first") {
      ds->First();
    }
    EXPECT_EQ(Where(), step.where);
    EXPECT_EQ(ds->ViewCurrentRow(), ds->RecNo() - 1);
  }
}

TEST_F(NavigationTest, MovesAreAnnouncedWithTheirDistance) {
  ds->MoveBy(2);
  ds->Next();
  ds->Next();  // only the flag changes
  ds->Next();  // nothing changes
  ds->First();
  EXPECT_EQ(link.events,
            (std::vector<std::string>{"scrolled 2", "scrolled 1", "scrolled 0", "scrolled -3"}));
}

TEST_F(NavigationTest, ViewRowsAreDrawnFromTheRecordsAndTheInsertBuffer) {
  ds->MoveToViewRow(2);
  EXPECT_EQ(ds->FieldByName("name").DisplayText(), core::String("c"));
  ds->Insert();
  ds->FieldByName("name").SetText("new");
  EXPECT_EQ(Column(*ds, "name"), (std::vector<std::string>{"a", "b", "new", "c", "d"}));
  // Rows outside the view show nothing rather than failing.
  EXPECT_EQ(ds->FieldByName("name").DisplayTextAt(5), core::String(""));
  EXPECT_EQ(ds->FieldByName("name").DisplayTextAt(-1), core::String(""));
  ds->MoveToViewRow(0);  // posts the new record, then moves
  EXPECT_EQ(ds->State(), data::TDataSetState::dsBrowse);
  EXPECT_EQ(ds->RecordCount(), 5);
}

TEST_F(NavigationTest, AClosedDataSetHasNoRowsAndRefusesMoves) {
  ds->Close();
  EXPECT_EQ(ds->ViewRowCount(), 0);
  EXPECT_EQ(ds->ViewCurrentRow(), -1);
  EXPECT_EQ(ds->RecordCount(), 0);
  EXPECT_TRUE(ds->Bof() && ds->Eof() && ds->IsEmpty());
  EXPECT_EQ(Failure([&] { ds->Next(); }),
            "EDatabaseError: ClientDataSet1: Cannot perform this operation on a closed dataset");
}

TEST_F(NavigationTest, DataSourceAndLinksFollowEnabledAndDataSet) {
  EXPECT_TRUE(link.Active());
  source.SetEnabled(false);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(source.State(), data::TDataSetState::dsInactive);
  ds->Next();  // a disabled source passes nothing on
  source.SetEnabled(true);
  EXPECT_EQ(link.events, (std::vector<std::string>{"inactive", "active"}));
  // AutoEdit: the link's edit request puts the dataset into edit state.
  EXPECT_TRUE(link.Edit());
  EXPECT_EQ(ds->State(), data::TDataSetState::dsEdit);
  ds->Cancel();
  source.SetAutoEdit(false);
  EXPECT_FALSE(link.Edit());
  // A dataset that goes away leaves its sources without one.
  ds.reset();
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_FALSE(link.Active());
}

}  // namespace
}  // namespace datatest
