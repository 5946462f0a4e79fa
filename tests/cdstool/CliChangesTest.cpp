// changes, merge, revert and diff on a file the program's data layer edited
// and closed, so that the log is read exactly as the program leaves it: a
// modification, an insertion, a deletion, and an insertion later modified
// and deleted.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ToolRunner.h"
#include "data/TClientDataSet.h"

namespace cdstool::testing {
namespace {

// Checks what the tool's commands print and return for a file whose change log holds six entries.
// Each test imports this small CSV into a scratch folder, and most of them call MakeFiles for an
// untouched base.cds and an edited.cds made from the same records. The commands then run on those
// files and their output is compared, mostly word for word, so the order of the edits below fixes
// the numbering in the expected texts. Record 4 has no name, which gives the tests a null value to
// work with.
constexpr const char* kBase = "id:integer,name:string(10)\n1,a\n2,b\n3,c\n4,\n";

// Edits through the data layer and closes, which writes the log.
void EditAsTheProgramDoes(const std::string& path) {
  data::TClientDataSet dataSet(nullptr);
  dataSet.SetFileName(path.c_str());
  dataSet.Open();
  dataSet.MoveBy(1);  // record 2
  dataSet.Edit();
  dataSet.Fields(1).SetAsString("edited");
  dataSet.Post();
  dataSet.Append();
  dataSet.Fields(0).SetAsLargeInt(5);
  dataSet.Fields(1).SetAsString("e");
  dataSet.Post();
  // Goes back to the start because the append left the cursor on the new record; two steps from
  // record 1 reach id 3.
  dataSet.First();
  dataSet.MoveBy(2);  // record 3
  dataSet.Delete();
  // Record 6 passes through all three kinds of change, giving log entries 4 to 6. It stays current
  // after each Post, so the Edit and the Delete below act on it. What remains is ids 1, 2, 4 and
  // 5.
  dataSet.Append();
  dataSet.Fields(0).SetAsLargeInt(6);
  dataSet.Fields(1).SetAsString("f");
  dataSet.Post();
  dataSet.Edit();
  dataSet.Fields(1).SetAsString("g");
  dataSet.Post();
  dataSet.Delete();
  dataSet.Close();
}

// base.cds as imported, edited.cds the same after the edits.
void MakeFiles(const ScratchFolder& folder) {
  WriteFile(folder / "base.csv", kBase);
  Ok(folder, {"import", "base.csv", "base.cds"});
  // Imported a second time from the same CSV, so that the edits are the only difference between
  // the two files.
  Ok(folder, {"import", "base.csv", "edited.cds"});
  EditAsTheProgramDoes(folder / "edited.cds");
}

TEST(CliChangesTest, TextListsEveryChangeOldestFirstWithBeforeAndAfter) {
  ScratchFolder folder;
  MakeFiles(folder);
  // Positions are those in the file as it is now: id 5 was appended as the fifth record but stands
  // at 4, since id 3 is gone. Each entry shows the values of its own moment, so the insertion of
  // id 6 has name f, the modification f to g, and the deletion g.
  EXPECT_EQ(Ok(folder, {"changes", "edited.cds", "--key", "id"}).out,
            "1. modified at 2 (id=2): name: b \u2192 edited\n"
            "2. inserted at 4 (id=5): id=5, name=e\n"
            "3. deleted (id=3): id=3, name=c\n"
            "4. inserted, since deleted (id=6): id=6, name=f\n"
            "5. modified, since deleted (id=6): name: f \u2192 g\n"
            "6. deleted (id=6): id=6, name=g\n");
  // A file fresh from import has an empty log, which is reported in words and not as empty output.
  EXPECT_EQ(Ok(folder, {"changes", "base.cds"}).out, "no logged changes\n");
}

TEST(CliChangesTest, JsonParsesAndCsvImportsBack) {
  ScratchFolder folder;
  MakeFiles(folder);
  const nlohmann::json json =
      nlohmann::json::parse(Ok(folder, {"changes", "edited.cds", "--json", "--key", "id"}).out);
  EXPECT_EQ(json["file"], "edited.cds");
  const nlohmann::json& changes = json["changes"];
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_EQ(changes[0]["kind"], "modified");
  EXPECT_EQ(changes[0]["position"], 2);
  // The key is given as text even though the field is an integer.
  EXPECT_EQ(changes[0]["key"], "2");
  EXPECT_EQ(changes[0]["fields"],
            nlohmann::json::parse(R"([{"name":"name","before":"b","after":"edited"}])"));
  // A modification lists only the fields that changed, while a deletion lists the whole record
  // with "before" alone. A record that no longer exists has a null position, and so does the
  // insertion of id 6, because it was deleted later.
  EXPECT_EQ(changes[2]["kind"], "deleted");
  EXPECT_TRUE(changes[2]["position"].is_null());
  EXPECT_EQ(changes[2]["fields"][1], nlohmann::json::parse(R"({"name":"name","before":"c"})"));
  EXPECT_TRUE(changes[3]["position"].is_null());
  EXPECT_EQ(changes[3]["fields"][1]["after"], "f");

  const std::string csv = Ok(folder, {"changes", "edited.cds", "--csv"}).out;
  EXPECT_EQ(FirstLine(csv), "change,kind,position,key,field,before,after");
  WriteFile(folder / "changes.csv", csv);
  // The listing has to be valid input for the tool's own import, and exporting it again must give
  // the same rows.
  Succeeds(folder, {"import", "changes.csv", "changes.cds"});
  const std::string back = Ok(folder, {"export", "changes.cds"}).out;
  EXPECT_EQ(Body(back), Body(csv));
  // CSV has one row per field, not per change. No --key was given, so the key column is empty; for
  // the deletion the position and the new value are empty as well.
  EXPECT_NE(Body(csv).find("1,modified,2,,name,b,edited\n"), std::string::npos) << csv;
  EXPECT_NE(Body(csv).find("3,deleted,,,id,3,\n"), std::string::npos) << csv;
}

// A text whose bytes are not code page 950 text (a lead byte without its
// trail byte) is written as export writes it ("?"), its bytes beside it in
// the JSON.
TEST(CliChangesTest, JsonGivesTheBytesOfATextThatDoesNotReadBack) {
  ScratchFolder folder;
  WriteFile(folder / "base.csv", kBase);
  Ok(folder, {"import", "base.csv", "odd.cds"});
  {
    // The block ends the dataset's life before the tool opens the same file. The edit falls on
    // record 1, where the dataset stands after opening.
    data::TClientDataSet dataSet(nullptr);
    dataSet.SetFileName((folder / "odd.cds").c_str());
    dataSet.Open();
    dataSet.Edit();
    dataSet.Fields(1).SetAsValue(data::FieldValue::Bytes("z\xA4"));
    dataSet.Post();
    dataSet.Close();
  }
  const nlohmann::json json =
      nlohmann::json::parse(Ok(folder, {"changes", "odd.cds", "--json"}).out);
  EXPECT_EQ(
      json["changes"][0]["fields"],
      nlohmann::json::parse(R"([{"name":"name","before":"a","after":"z?","after_bytes":"7aa4"}])"));
}

TEST(CliChangesTest, MergeKeepsTheRecordsAndRevertRestoresTheBase) {
  ScratchFolder folder;
  MakeFiles(folder);
  Ok(folder, {"import", "base.csv", "unchanged.cds"});
  EXPECT_EQ(Ok(folder, {"merge", "unchanged.cds"}).out, "unchanged.cds: merged 0 changes\n");

  // Copies the file while its log is still there. Despite its name, merged.cds is the one reverted
  // below, and edited.cds is the one merged.
  Ok(folder, {"convert", "edited.cds", "merged.cds"});
  // Exported before the merge, to show afterwards that merging empties the log without altering a
  // record.
  const std::string records = Ok(folder, {"export", "edited.cds"}).out;
  EXPECT_EQ(Ok(folder, {"merge", "edited.cds"}).out, "edited.cds: merged 6 changes\n");
  EXPECT_EQ(Ok(folder, {"changes", "edited.cds"}).out, "no logged changes\n");
  EXPECT_EQ(Ok(folder, {"export", "edited.cds"}).out, records);
  EXPECT_NE(Ok(folder, {"info", "edited.cds"}).out.find("changes: 0\n"), std::string::npos);

  EXPECT_EQ(Ok(folder, {"revert", "merged.cds"}).out, "merged.cds: dropped 6 changes\n");
  EXPECT_EQ(Ok(folder, {"changes", "merged.cds"}).out, "no logged changes\n");
  // The deleted record comes back at the end: the log keeps no position.
  EXPECT_EQ(Body(Ok(folder, {"export", "merged.cds"}).out), "1,a\n2,b\n4,\n3,c\n");
  // Exit code 0 means no differences: matched by id, the records are equal although id 3 now
  // stands last. Matched by position, the third and fourth would differ.
  EXPECT_EQ(RunTool(folder, {"diff", "merged.cds", "base.cds", "--key", "id"}).exitCode, 0);
}

TEST(CliChangesTest, DiffByKeyAndByPosition) {
  ScratchFolder folder;
  MakeFiles(folder);
  const ToolResult byKey = RunTool(folder, {"diff", "base.cds", "edited.cds", "--key", "id"});
  EXPECT_EQ(byKey.exitCode, 1) << byKey.err;
  // Id 4 moved from position 3 to 4 in reverse, from 4 in base.cds to 3 in edited.cds, yet it gets
  // no line: with a key, a mere change of position is not a difference.
  EXPECT_EQ(byKey.out,
            "changed at 2 (id=2): name: b \u2192 edited\n"
            "only in base.cds at 3 (id=3): id=3, name=c\n"
            "only in edited.cds at 4 (id=5): id=5, name=e\n");
  const ToolResult byPosition = RunTool(folder, {"diff", "base.cds", "edited.cds"});
  EXPECT_EQ(byPosition.exitCode, 1);
  // Without a key, records are paired by their place, so the deletion of id 3 shows up as changes
  // in every pair after it: id 3 meets id 4, and id 4 meets id 5.
  EXPECT_EQ(byPosition.out,
            "changed at 2: name: b \u2192 edited\n"
            "changed at 3: id: 3 \u2192 4; name: c \u2192 null\n"
            "changed at 4: id: 4 \u2192 5; name: null \u2192 e\n");
  // The record without a name must match itself even when name is the key.
  const ToolResult same = RunTool(folder, {"diff", "edited.cds", "edited.cds", "--key", "name"});
  EXPECT_EQ(same.exitCode, 0);
  EXPECT_EQ(same.out, "");
}

TEST(CliChangesTest, DiffRefusesOtherFieldsAndTrouble) {
  ScratchFolder folder;
  MakeFiles(folder);
  WriteFile(folder / "other.csv", "id:integer,name:string(12)\n1,a\n");
  Ok(folder, {"import", "other.csv", "other.cds"});
  const ToolResult fields = RunTool(folder, {"diff", "base.cds", "other.cds"});
  // Differing fields count as a difference, so the code is 1 and the text goes to standard output.
  // The records are not compared, though one file has four and the other has one.
  EXPECT_EQ(fields.exitCode, 1);
  EXPECT_EQ(fields.out,
            "the fields differ (A: base.cds, B: other.cds):\n"
            "  field 2 (name): string(10) in A, string(12) in B\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Trouble gives exit code 2, apart from the 1 that stands for a difference, and prints nothing
  // on standard output. Where a case gives no expected text, it is enough that some error message
  // appears.
  for (const Case& c : std::vector<Case>{
           {{"diff", "base.cds", "edited.cds", "--key", "nope"},
            "cdstool: A has no field named \"nope\"\n"},
           {{"diff", "base.cds", "missing.cds"}, ""},
           {{"diff", "base.cds"}, ""},
       }) {
    // Names the failing case by its last argument, since the cases share the same checks.
    SCOPED_TRACE(c.args.back());
    const ToolResult result = RunTool(folder, c.args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(result.err, c.err);
    }
    EXPECT_NE(result.err, "");
  }
}

}  // namespace
}  // namespace cdstool::testing
