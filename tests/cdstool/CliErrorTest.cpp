// Every failure of the tool: its exit code (1 failure, 2 usage) and its one
// line on standard error naming the file it is about, one table of cases;
// no failure changes a file, and bad CSV files leave no output file behind.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "ToolRunner.h"

namespace cdstool::testing {
namespace {

// Files every case may use, made fresh in each case's folder.
void MakeFixtures(const ScratchFolder& folder) {
  // The tool makes its own valid dataset, whose field t1 the set-field cases name. ASSERT_EQ
  // leaves only this function when it fails, so the calling test would still go on.
  ASSERT_EQ(RunTool(folder, {"generate", "good.cds", "--records", "20"}).exitCode, 0);
  // No bytes at all gives another message than bytes that are no dataset: "Missing data provider
  // or data packet" here, "Invalid data packet" for junk.cds.
  WriteFile(folder / "empty.cds", "");
  WriteFile(folder / "junk.cds", "this is not a data packet at all");
  // A name that the engine's own text holds as a word part.
  WriteFile(folder / "data", "this is not a data packet at all");
  // Half of a real dataset starts out as a valid one, so the fault shows only when the data ends
  // too early. CliVerifyTest uses it.
  std::string truncated = ReadFile(folder / "good.cds");
  truncated.resize(truncated.size() / 2);
  WriteFile(folder / "truncated.cds", truncated);
  // Valid with its typed header, so an import of it that fails does so because of the other
  // arguments.
  WriteFile(folder / "ok.csv", "a:integer\n1\n");
  // A folder under a dataset's name, used both as an input that cannot be read and as an output
  // that cannot be created.
  mkdir((folder / "folder.cds").c_str(), 0700);
  // Other names of good.cds, and a file no one may replace.
  ASSERT_EQ(symlink("good.cds", (folder / "link.cds").c_str()), 0);
  // A hard link is a second name of the same file with no link to follow, so comparing paths, even
  // resolved ones, would not find that hard.cds and good.cds are one.
  ASSERT_EQ(link((folder / "good.cds").c_str(), (folder / "hard.cds").c_str()), 0);
  WriteFile(folder / "readonly.cds", "old");
  // Without a write bit the file must survive even convert --force. The kernel does not hold root
  // to these bits.
  ASSERT_EQ(chmod((folder / "readonly.cds").c_str(), 0444), 0);
}

// Every file in the folder with its bytes.
std::map<std::string, std::string> Files(const ScratchFolder& folder) {
  // Two such maps are equal only if both the names and the bytes agree, so a new, a missing and a
  // changed file all show.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    // is_regular_file follows symbolic links, so link.cds is listed with the bytes of good.cds,
    // while folder.cds is left out. A link replaced by a copy of its target would therefore look
    // unchanged here.
    if (entry.is_regular_file()) files[entry.path().filename()] = ReadFile(entry.path());
  }
  return files;
}

// One run of the tool and what it must answer. The table fills the members by position, so their
// order is part of its format.
struct ErrorCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  // What follows the program's name, with paths relative to the scratch folder. Empty means that
  // the tool is run with no arguments.
  std::vector<std::string> args;
  // 2 where the arguments alone show the mistake, 1 where it takes a look at the files, as with a
  // field name that good.cds does not have.
  int exitCode;
  const char* message;  // a part of the one line on standard error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failed case would be printed as the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Carries only the parameter type; the folder and fixtures are made in the test body, so no case
// sees what another left behind.
class CliErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CliErrorTest, ExitCodeAndOneLine) {
  const ErrorCase& c = GetParam();
  ScratchFolder folder;
  MakeFixtures(folder);
  // Taken after the fixtures are made and before the tool runs, so any difference later is the
  // tool's doing.
  const std::map<std::string, std::string> before = Files(folder);
  const ToolResult result = RunTool(folder, c.args);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  // Holds for export too, which without --out writes its text to standard output.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  // rfind with position 0 tries only the start of the text, so this asks for the prefix and not
  // for the word somewhere in the line.
  EXPECT_EQ(result.err.rfind("cdstool: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(Files(folder), before);  // a failure changes no file and leaves none behind
  // Files reads through the link and cannot tell it from a copy, so the link is checked on its
  // own.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.cds"));
}

// A new case may name only files that MakeFixtures makes, unless a missing file is its point. The
// cases that write over an input are built so that no other check can refuse them first: import
// and convert pass --force, and export needs none. ImportOverExisting aims at junk.cds to show
// that the refusal depends on the file being there, not on its being a dataset.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliErrorTest,
    ::testing::Values(
        // The command line itself.
        ErrorCase{"NoCommand", {}, 2, "subcommand"},
        ErrorCase{"UnknownCommand", {"frobnicate"}, 2, "\"frobnicate\" (see cdstool --help)"},
        ErrorCase{"MistypedCommand",
                  {"exprot", "good.cds"},
                  2,
                  "\"exprot\"; did you mean \"export\"? (see cdstool export --help)"},
        ErrorCase{
            "MissingArgument", {"generate"}, 2, "OUT is required (see cdstool generate --help)"},
        ErrorCase{"NegativeRecords", {"generate", "out.cds", "--records", "-1"}, 2, "records"},
        ErrorCase{"BadT1Type", {"generate", "out.cds", "--t1", "float"}, 2, "float"},
        ErrorCase{"ExtraArgument", {"info", "good.cds", "more"}, 2, "more"},
        ErrorCase{"BadSchema",
                  {"import", "ok.csv", "out.cds", "--schema", "a:int"},
                  2,
                  "unknown type \"int\""},
        ErrorCase{"SchemaNameTwice",
                  {"import", "ok.csv", "out.cds", "--schema", "a:date,A:time"},
                  2,
                  "twice"},
        ErrorCase{"NotAnAssignment", {"set-param", "good.cds", "DISABLE_EDITS"}, 2, "NAME=VALUE"},
        ErrorCase{"UnknownProperty", {"set-field", "good.cds", "t1", "colour=red"}, 2, "colour"},
        ErrorCase{"WidthNotNumber", {"set-field", "good.cds", "t1", "width=wide"}, 2, "width"},
        ErrorCase{"VisibleNotBoolean",
                  {"set-field", "good.cds", "t1", "visible=maybe"},
                  2,
                  "true or false"},
        ErrorCase{"ZeroCycles", {"bench", "good.cds", "--cycles", "0"}, 2, "cycles"},
        // Files that are not there or not datasets: the dataset's own messages.
        ErrorCase{"InfoMissingFile",
                  {"info", "missing.cds"},
                  1,
                  "Cannot open file missing.cds: No such file or directory"},
        ErrorCase{
            "InfoFolder", {"info", "folder.cds"}, 1, "Cannot open file folder.cds: Is a directory"},
        ErrorCase{"InfoJunk", {"info", "junk.cds"}, 1, "cdstool: junk.cds: Invalid data packet: "},
        ErrorCase{"InfoJunkNamedLikeTheText",
                  {"info", "data"},
                  1,
                  "cdstool: data: Invalid data packet: the data is"},
        ErrorCase{"InfoEmptyStandardInput",
                  {"info", "-"},
                  1,
                  "cdstool: standard input: Missing data provider or data packet"},
        ErrorCase{"ExportEmptyFile",
                  {"export", "empty.cds", "--out", "out.csv"},
                  1,
                  "Missing data provider or data packet"},
        ErrorCase{"ConvertMissing", {"convert", "missing.cds", "out.cds"}, 1, "Cannot open file"},
        ErrorCase{"ImportMissingCsv", {"import", "missing.csv", "out.cds"}, 1, "Cannot open file"},
        ErrorCase{
            "SetParamMissingFile", {"set-param", "missing.cds", "A=1"}, 1, "Cannot open file"},
        ErrorCase{"SetFieldNoSuchField",
                  {"set-field", "good.cds", "nosuch", "width=3"},
                  1,
                  "no field named \"nosuch\""},
        ErrorCase{"BenchNoSuchIndexField",
                  {"bench", "good.cds", "--index", "nosuch"},
                  1,
                  "Field 'nosuch' not found"},
        ErrorCase{"BenchMissingFile", {"bench", "missing.cds"}, 1, "Cannot open file"},
        ErrorCase{"GenerateIntoMissingFolder",
                  {"generate", "no/such/out.cds"},
                  1,
                  "Cannot create file no/such/out.cds: No such file or directory"},
        ErrorCase{"ExportIntoDatabaseInMissingFolder",
                  {"export", "good.cds", "--sqlite", "no/such/out.db"},
                  1,
                  "no/such/out.db: cannot open the database: No such file or directory"},
        ErrorCase{"ConvertIntoFolder",
                  {"convert", "good.cds", "folder.cds"},
                  1,
                  "Cannot create file folder.cds: Is a directory"},
        ErrorCase{"ConvertOverReadOnly",
                  {"convert", "good.cds", "readonly.cds", "--force"},
                  1,
                  "Cannot create file readonly.cds: Permission denied"},
        // No command writes over one of its inputs, --force or not, and
        // only --force replaces an existing OUT.
        ErrorCase{"ImportOverItself",
                  {"import", "ok.csv", "ok.csv", "--force"},
                  1,
                  "ok.csv: refusing to write over the input ok.csv"},
        ErrorCase{"ConvertOverItsLink",
                  {"convert", "good.cds", "link.cds", "--force"},
                  1,
                  "link.cds: refusing to write over the input good.cds"},
        ErrorCase{"ConvertOverItsHardLink",
                  {"convert", "hard.cds", "./good.cds", "--force"},
                  1,
                  "./good.cds: refusing to write over the input hard.cds"},
        ErrorCase{"ExportOverItself",
                  {"export", "link.cds", "--out", "hard.cds"},
                  1,
                  "hard.cds: refusing to write over the input link.cds"},
        ErrorCase{"GenerateOverExisting",
                  {"generate", "good.cds"},
                  1,
                  "good.cds: the file exists (--force replaces it)"},
        ErrorCase{
            "ImportOverExisting", {"import", "ok.csv", "junk.cds"}, 1, "junk.cds: the file exists"},
        ErrorCase{"ConvertOverExisting",
                  {"convert", "good.cds", "junk.cds"},
                  1,
                  "junk.cds: the file exists"},
        ErrorCase{
            "VerifyEmpty", {"verify", "empty.cds"}, 1, "Missing data provider or data packet"},
        ErrorCase{"VerifyMissing", {"verify", "missing.cds"}, 1, "Cannot open file missing.cds"},
        ErrorCase{"ExportIntoMissingFolder",
                  {"export", "good.cds", "--out", "no/out.csv"},
                  1,
                  "Cannot create file no/out.csv"},
        ErrorCase{"ImportIntoMissingFolder",
                  {"import", "ok.csv", "no/out.cds"},
                  1,
                  "Cannot create file no/out.cds"},
        ErrorCase{"SetFieldMissingFile",
                  {"set-field", "missing.cds", "t1", "width=3"},
                  1,
                  "Cannot open file"},
        ErrorCase{"BenchOnJunk", {"bench", "junk.cds"}, 1, "junk.cds: Invalid data packet: "},
        ErrorCase{"ConvertJunk",
                  {"convert", "junk.cds", "out.cds"},
                  1,
                  "junk.cds: Invalid data packet: "}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// verify's two outcomes; a refusal carries the engine's text.
TEST(CliVerifyTest, OkOrTheEnginesText) {
  ScratchFolder folder;
  MakeFixtures(folder);
  const ToolResult good = RunTool(folder, {"verify", "good.cds"});
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_EQ(good.out, "ok\n");
  EXPECT_EQ(good.err, "");
  // Cut inside its header, and a header whose count of logged changes its
  // log section cannot hold.
  const std::string packet = ReadFile(folder / "good.cds");
  WriteFile(folder / "cut.cds", packet.substr(0, 60));
  std::string changes = packet;
  // Four bytes replace four, so the size and the place of everything after them stay the same. The
  // count reads as 4294967295 in either byte order, or as -1 if taken as signed.
  changes.replace(40, 4, "\xff\xff\xff\xff");
  WriteFile(folder / "changes.cds", changes);
  for (const char* bad : {"junk.cds", "truncated.cds", "cut.cds", "changes.cds"}) {
    // Adds the file's name to failures of the checks below that do not print it, such as the three
    // comparisons at the end.
    SCOPED_TRACE(bad);
    const ToolResult result = RunTool(folder, {"verify", bad});
    EXPECT_EQ(result.exitCode, 1) << bad;
    EXPECT_EQ(result.out, "") << bad;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // The prefix and the line break alone make 10 characters, so a longer line proves that the
    // message is not empty.
    EXPECT_GT(result.err.size(), std::string("cdstool: \n").size()) << bad;
    // The same file through info, export and convert gives the same text.
    EXPECT_EQ(RunTool(folder, {"info", bad}).err, result.err);
    EXPECT_EQ(RunTool(folder, {"export", bad}).err, result.err);
    // out.cds must not exist after a failed convert, or the next round could be refused for the
    // existing file and give another text.
    EXPECT_EQ(RunTool(folder, {"convert", bad, "out.cds"}).err, result.err);
  }
}

TEST(CliHelpTest, ToolAndEveryCommand) {
  ScratchFolder folder;
  // The empty name stands for the tool itself, called with --help alone. A new command has to be
  // added to this list by hand to be covered.
  for (const char* command : {"", "generate", "import", "export", "info", "convert", "set-param",
                              "set-field", "verify", "bench"}) {
    std::vector<std::string> args;
    if (*command) args.push_back(command);
    args.push_back("--help");
    const ToolResult result = RunTool(folder, args);
    EXPECT_EQ(result.exitCode, 0) << command;
    EXPECT_NE(result.out.find("Usage:"), std::string::npos) << command;
    // A command's help must name that command. The tool's own help has no command to look for, so
    // generate stands in for the list it prints.
    EXPECT_NE(result.out.find(*command ? command : "generate"), std::string::npos) << command;
  }
}

// One CSV text that import must refuse. The text is a std::string because most cases join it from
// kHeader and their own lines.
struct BadCsvFile {
  const char* name;
  std::string csv;
  // Follows "bad.csv: " directly in the message, so it has to begin with the line and column.
  const char* where;
};

void PrintTo(const BadCsvFile& c, std::ostream* os) { *os << c.name; }

// A suite of its own because its parameter type differs from that of CliErrorTest.
class CliBadCsvTest : public ::testing::TestWithParam<BadCsvFile> {};

// Each bad CSV fails with its line and column and writes nothing, even over
// an OUT that already exists.
TEST_P(CliBadCsvTest, LineColumnAndNoOutput) {
  const BadCsvFile& c = GetParam();
  ScratchFolder folder;
  WriteFile(folder / "bad.csv", c.csv);
  // First with an OUT that does not exist: a file created before the CSV has been read to its end
  // would be left behind here.
  const ToolResult result = RunTool(folder, {"import", "bad.csv", "new.cds"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_NE(result.err.find(std::string("bad.csv: ") + c.where), std::string::npos) << result.err;
  EXPECT_FALSE(Exists(folder / "new.cds"));

  // Then with an OUT that does. Without --force the import would be refused for the existing file,
  // and the exit code 1 would say nothing about the CSV.
  WriteFile(folder / "old.cds", "old bytes");
  EXPECT_EQ(RunTool(folder, {"import", "bad.csv", "old.cds", "--force"}).exitCode, 1);
  // The old bytes survive only if OUT is not emptied before the fault is found. LateFault tests
  // this hardest, with three good records ahead of the bad one.
  EXPECT_EQ(ReadFile(folder / "old.cds"), "old bytes");
}

const std::string kHeader = "id:integer,name:string(4)\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadCsvTest,
    ::testing::Values(
        BadCsvFile{"Empty", "", "line 1, column 1: the file is empty"},
        BadCsvFile{"HeaderOnly", kHeader, "line 2, column 1: no records"},
        BadCsvFile{"UnclosedQuote", kHeader + "1,ab\n2,\"cd\n", "line 3, column 2: "},
        BadCsvFile{"StrayQuote", kHeader + "1,a\"b\n", "line 2, column 2: "},
        BadCsvFile{"MissingValue", kHeader + "1,ab\n2\n", "line 3, column 2: a value is missing"},
        BadCsvFile{"ExtraValue", kHeader + "1,ab,x\n", "line 2, column 3: one value too many"},
        BadCsvFile{"InvalidUtf8", kHeader + "1,\xFF\n",
                   "line 2, column 2 (name): the text is not valid UTF-8"},
        BadCsvFile{"TooLong", kHeader + "1,abcde\n",
                   "line 2, column 2 (name): the text is 5 bytes"},
        BadCsvFile{"OutOfRange", kHeader + "1,a\n99999999999,b\n", "line 3, column 1 (id): "},
        BadCsvFile{"LateFault", kHeader + "1,a\n2,b\n3,c\nx,d\n", "line 5, column 1 (id): "},
        // A header cell of the shape name:type is a type, even when every
        // cell is one it cannot read.
        BadCsvFile{"HeaderSizeZero", "v:string(0)\nx\n", "line 1, column 1: the header needs"},
        BadCsvFile{"HeaderSizeTooLarge", "v:string(70000)\nx\n", "line 1, column 1: the header"},
        BadCsvFile{"HeaderBooleanOrder", "v:boolean(0/1)\n1\n", "line 1, column 1: the header"},
        BadCsvFile{"HeaderFloatForm", "v:float(.1)\n1\n", "line 1, column 1: the header"},
        BadCsvFile{"HeaderDateTimeForm", "v:datetime(X)\nx\n", "line 1, column 1: the header"},
        BadCsvFile{"HeaderUnknownType", "id,a:strng(10)\n1,x\n",
                   "line 1, column 2: the header needs name:type values: unknown type "
                   "\"strng(10)\""}),
    [](const ::testing::TestParamInfo<BadCsvFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cdstool::testing
