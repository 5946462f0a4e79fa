// Edits between commands: the edit cycle and its
// announcements, the refusals the loaded data can carry, read-only, and
// refresh, which can never reload anything.

#include "DataTestSupport.h"
#include "data/TField.h"

namespace datatest {
namespace {

using data::TDataSetState;
using Texts = std::vector<std::string>;

// Members are destroyed in reverse: link, source, then dataset. The folder belongs to the base
// class and goes last, so a dataset still open can save into it while being destroyed.
class EditCycleTest : public DataTest {
 protected:
  void OpenWith(const std::vector<std::string>& params = {}) {
    WritePacket(file, DefaultSchema(), DefaultRows(), params);
    ds = NewDataSet(file);
    source.SetDataSet(ds.get());
    link.SetDataSource(&source);
    ds->Open();
    // The link was attached before the open and has logged it; clearing leaves just the events of
    // the test's own steps.
    link.Clear();
  }
  data::TField& Name() { return ds->FieldByName("name"); }

  core::String file{dir / "xxx.cds"};
  std::unique_ptr<data::TClientDataSet> ds;
  data::TDataSource source{nullptr};
  RecordingLink link;
};

TEST_F(EditCycleTest, EditPostGoesThroughEditStateAndTellsTheLinks) {
  OpenWith();
  ds->Edit();
  EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
  Name().SetText("edited");
  EXPECT_TRUE(ds->Modified());
  EXPECT_EQ(Name().DisplayTextAt(0), core::String("edited"));  // the row shows the buffer
  ds->Post();
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(ds->Modified());
  // "record" announces the whole record with a null field, "record name" a single field. "update"
  // comes before "not editing" because editors must hand in their text while the dataset still
  // accepts it.
  EXPECT_EQ(link.events,
            (Texts{"editing", "record", "record name", "update", "not editing", "changed"}));
  EXPECT_EQ(Column(*ds, "name"), (Texts{"edited", "a", "b"}));
  EXPECT_EQ(ds->ChangeCount(), 1);
}

TEST_F(EditCycleTest, CancelDropsTheChangeAndAMovePostsIt) {
  OpenWith();
  ds->Edit();
  Name().SetText("dropped");
  ds->Cancel();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"c", "a", "b"}));

  ds->Edit();
  Name().SetText("posted by the move");
  ds->Next();
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Column(*ds, "name"), (Texts{"posted by the move", "a", "b"}));
  // The move still happens after the post: from record 1 to record 2.
  EXPECT_EQ(ds->RecNo(), 2);

  // An edit without a change is cancelled by a move, not posted.
  ds->Edit();
  ds->Next();
  // Still 1, from the edit posted above; posting the unchanged one would have logged another.
  EXPECT_EQ(ds->ChangeCount(), 1);
}

TEST_F(EditCycleTest, InsertPlacesTheNewRecordBeforeTheCurrentOne) {
  OpenWith();
  ds->Next();  // on "a"
  ds->Insert();
  EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
  EXPECT_EQ(ds->ViewRowCount(), 4);
  // View rows count from 0 and RecNo from 1. The new record takes row 1, where "a" was, and has no
  // number (-1) until it is posted as record 2.
  EXPECT_EQ(ds->ViewCurrentRow(), 1);
  EXPECT_EQ(ds->RecNo(), -1);
  EXPECT_TRUE(Name().IsNull());
  ds->FieldByName("t1").SetText("9");
  Name().SetText("new");
  // The unposted record already shows in the view, at the place where the post will leave it.
  EXPECT_EQ(Column(*ds, "name"), (Texts{"c", "new", "a", "b"}));
  ds->Post();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"c", "new", "a", "b"}));
  EXPECT_EQ(ds->RecNo(), 2);

  ds->Append();
  EXPECT_EQ(ds->ViewCurrentRow(), 4);
  ds->Cancel();
  EXPECT_EQ(ds->ViewRowCount(), 4);
  // Cancelling an append lands on the last record, 4, not on record 2 where the append began.
  EXPECT_EQ(ds->RecNo(), 4);
}

TEST_F(EditCycleTest, AnOrderedDataSetPlacesAPostedRecordByItsKey) {
  // OpenWith is not used because it opens at once, and here the index fields are set before the
  // open.
  WritePacket(file, DefaultSchema(), DefaultRows());
  ds = NewDataSet(file);
  ds->SetIndexFieldNames("t1");
  ds->Open();
  ds->Insert();
  ds->FieldByName("t1").SetText("0");
  Name().SetText("zero");
  ds->Post();
  // Inserted before the first record or not, the key decides: 0, 1, 2, 3 gives zero, a, b, c.
  EXPECT_EQ(Column(*ds, "name"), (Texts{"zero", "a", "b", "c"}));
  EXPECT_EQ(ds->RecNo(), 1);
  ds->Last();
  ds->Edit();
  ds->FieldByName("t1").SetText("-1");
  ds->Post();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"c", "zero", "a", "b"}));
  // Changing the key of "c" from 3 to -1 moves it from the last place to the first, and the
  // current position follows the record.
  EXPECT_EQ(ds->RecNo(), 1);
}

TEST_F(EditCycleTest, DeleteRemovesTheCurrentRecord) {
  OpenWith();
  ds->Last();
  ds->Delete();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"c", "a"}));
  // With the last record gone, the position falls back to the new last one, "a".
  EXPECT_EQ(ds->RecNo(), 2);
  ds->Delete();
  ds->Delete();
  EXPECT_TRUE(ds->IsEmpty());
  // An empty dataset is at both ends at once.
  EXPECT_TRUE(ds->Bof() && ds->Eof());
  EXPECT_EQ(Failure([&] { ds->Delete(); }),
            "EDatabaseError: ClientDataSet1: Cannot perform this operation on an empty dataset");
  // Edit on an empty dataset starts a new record.
  ds->Edit();
  EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
}

TEST_F(EditCycleTest, TheLoadedDataCanForbidEditsInsertsAndDeletes) {
  struct Case {
    const char* param;
    const char* refused;
    const char* message;
  };
  const Case cases[] = {
      {"DISABLE_EDITS", "edit", "Modifications are not allowed"},
      {"DISABLE_INSERTS", "insert", "Inserts are not allowed"},
      {"DISABLE_DELETES", "delete", "Deletes are not allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    OpenWith({c.param});
    const auto edit = [&] { ds->Edit(); };
    const auto insert = [&] { ds->Insert(); };
    const auto append = [&] { ds->Append(); };
    const auto del = [&] { ds->Delete(); };
    const std::string expected = std::string("EDatabaseError: ClientDataSet1: ") + c.message;
    const std::string refused = c.refused;
    EXPECT_EQ(Failure(edit), refused == "edit" ? expected : "");
    // Each attempt ends with Cancel, whether it was refused or not, so the next one starts from
    // browse state. Delete comes last because it really removes a record when allowed.
    ds->Cancel();
    EXPECT_EQ(Failure(insert), refused == "insert" ? expected : "");
    ds->Cancel();
    // Append has no parameter of its own; DISABLE_INSERTS covers it.
    EXPECT_EQ(Failure(append), refused == "insert" ? expected : "");
    ds->Cancel();
    EXPECT_EQ(Failure(del), refused == "delete" ? expected : "");
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    // The parameters are enforced when an operation is tried and do not show in CanModify, unlike
    // SetReadOnly.
    EXPECT_TRUE(ds->CanModify());  // the buttons stay enabled
    // Needed before the next round. OpenWith writes the new packet first and only then replaces
    // the dataset; one still open would save itself on destruction and overwrite that packet with
    // the previous parameter.
    ds->Close();
  }
}

TEST_F(EditCycleTest, AParameterThatIsNotTrueForbidsNothing) {
  WritePacket(file, DefaultSchema(), DefaultRows());
  {
    auto maker = NewDataSet(file);
    maker->Open();
    data::TClientDataSet::ParamValue zero;
    zero.kind = data::TClientDataSet::ParamValue::kInteger;
    maker->SetOptionalParam("DISABLE_EDITS", zero);
    data::TClientDataSet::ParamValue text;
    text.kind = data::TClientDataSet::ParamValue::kText;
    text.text = "true";
    maker->SetOptionalParam("DISABLE_DELETES", text);
    // The close stores both parameters in the file, from which the next dataset loads them. Text
    // "true" does not count as true.
    maker->Close();
  }
  ds = NewDataSet(file);
  ds->Open();
  EXPECT_EQ(Failure([&] { ds->Edit(); }), "");
  ds->Cancel();
  EXPECT_EQ(Failure([&] { ds->Delete(); }), "");
}

TEST_F(EditCycleTest, AReadOnlyDataSetRefusesEveryChange) {
  OpenWith();
  ds->SetReadOnly(true);
  EXPECT_FALSE(ds->CanModify());
  // All three are tried from browse state and must fail with the same message, whichever operation
  // it is.
  for (auto action : {&data::TDataSet::Edit, &data::TDataSet::Insert, &data::TDataSet::Delete}) {
    EXPECT_EQ(Failure([&] { (ds.get()->*action)(); }),
              "EDatabaseError: ClientDataSet1: Cannot modify a read-only dataset");
  }
}

TEST_F(EditCycleTest, SettingAFieldOutsideEditingIsRefused) {
  OpenWith();
  EXPECT_EQ(Failure([&] { Name().SetText("x"); }),
            "EDatabaseError: ClientDataSet1: Dataset not in edit or insert mode");
  // The dataset's state is a separate condition from the field's read-only mark, so editing must
  // be on to reach the second message, which names the field and not the dataset.
  ds->Edit();
  Name().SetReadOnly(true);
  EXPECT_EQ(Failure([&] { Name().SetText("x"); }),
            "EDatabaseError: Field 'name' cannot be modified");
}

// Refresh posts (or cancels) first, then always fails: with logged changes
// one way, without them the other; the records and position stay.
TEST_F(EditCycleTest, RefreshAlwaysFailsWithOneOfItsTwoMessages) {
  OpenWith();
  // Leaves the first record, so the RecNo check at the end can tell a kept position from a reset
  // one.
  ds->Next();
  ds->Edit();  // unchanged: cancelled
  EXPECT_EQ(Failure([&] { ds->Refresh(); }),
            "EDatabaseError: ClientDataSet1: Missing data provider or data packet");
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(ds->ChangeCount(), 0);

  ds->Edit();
  Name().SetText("posted by refresh");
  // The pending edit is posted before the change log is looked at. Checked the other way round,
  // the count would still be 0 and the first message would appear.
  EXPECT_EQ(Failure([&] { ds->Refresh(); }),
            "EDatabaseError: ClientDataSet1: Must apply updates before refreshing data");
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Column(*ds, "name"), (Texts{"c", "posted by refresh", "b"}));
  EXPECT_EQ(ds->RecNo(), 2);
}

// A change logged in the file counts as well: it is still in the engine's
// change log after a save and a load.
TEST_F(EditCycleTest, ChangesLoggedInTheFileStillBlockRefresh) {
  OpenWith();
  ds->Edit();
  Name().SetText("logged");
  ds->Post();
  ds->Close();
  ds->Open();
  // The packet was written with its log merged, so this one change is the edit above, carried
  // through the file.
  EXPECT_EQ(ds->ChangeCount(), 1);
  EXPECT_EQ(Failure([&] { ds->Refresh(); }),
            "EDatabaseError: ClientDataSet1: Must apply updates before refreshing data");
}

// The grid's editor text is written at the post through UpdateData; a text
// the field refuses stops the post and keeps the edit.
TEST_F(EditCycleTest, PendingEditorTextIsWrittenAtThePost) {
  OpenWith();
  ds->Edit();
  // The link stands in for a grid editor: nothing is set on the field here, and Post fetches the
  // text through UpdateData.
  link.pendingField = &ds->FieldByName("t1");
  link.pendingText = "42";
  ds->Post();
  EXPECT_EQ(Column(*ds, "t1"), (Texts{"42", "1", "2"}));

  ds->Edit();
  // Set again because UpdateData clears it on use.
  link.pendingField = &ds->FieldByName("t1");
  link.pendingText = "4x2";
  EXPECT_EQ(Failure([&] { ds->Post(); }), "EConvertError: '4x2' is not a valid integer value");
  // The conversion error leaves Post before anything is stored, so the user can correct the text.
  EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
}

TEST_F(EditCycleTest, ARequiredFieldMustHaveAValue) {
  {
    auto maker = std::make_unique<data::TClientDataSet>(nullptr);
    // The last argument marks the field as required. FieldDesc cannot express that, so WritePacket
    // is not used here.
    maker->FieldDefs().Add("id", data::TFieldType::ftInteger, 0, true);
    maker->FieldDefs().Add("note", data::TFieldType::ftString, 10);
    maker->CreateDataSet();
    maker->SaveToFile(file);
  }
  ds = NewDataSet(file);
  ds->Open();
  ds->Append();
  ds->FieldByName("note").SetText("x");
  EXPECT_EQ(Failure([&] { ds->Post(); }), "EDatabaseError: Field 'id' must have a value");
  // The failed post kept the record in insert state, so filling in the id and posting again
  // completes the same record; the count is 1, not 2.
  ds->FieldByName("id").SetText("1");
  ds->Post();
  EXPECT_EQ(ds->RecordCount(), 1);
}

}  // namespace
}  // namespace datatest
