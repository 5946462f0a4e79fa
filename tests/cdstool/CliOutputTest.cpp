// What the tool prints: JSON that any reader takes, whatever bytes the file
// names hold; info from the file's description alone; messages that name
// the file and say what to do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "ToolRunner.h"
#include "core/String.h"
#include "data/TClientDataSet.h"

namespace cdstool::testing {
namespace {

// Sets dataset parameter `name` (code page 950 bytes as they are) to an integer.
void ParamValueOf(data::TClientDataSet& dataSet, const std::string& name, int value) {
  data::TClientDataSet::ParamValue param;
  // The kind says which member carries the value, so both are set together.
  param.kind = data::TClientDataSet::ParamValue::kInteger;
  param.integer = value;
  dataSet.SetOptionalParam(core::String(name), param);
}

// Two lower-case digits for each byte, high half first, so "caf\xe9" gives "636166e9". This is the
// form the tests below expect in file_bytes.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // The cast matters where plain char is signed: E9 would be negative there and its shift would
    // give an index before the table. As unsigned, E9 gives 14 and 9, hence "e9".
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

// One small dataset is copied under each name and read by the three commands that can print JSON,
// so only the name differs from round to round.
TEST(CliJsonTest, ValidUtf8WhateverTheFileName) {
  ScratchFolder folder;
  Ok(folder, {"generate", "d.cds", "--records", "50"});
  struct Name {
    std::string bytes;
    bool utf8;
  };
  // The first two names are not UTF-8: E9 opens a three-byte sequence that "." breaks off, and FF
  // and FE occur in no UTF-8 text. The other three are valid, but the last two hold a quote, a
  // backslash, a tab and a line break, which JSON must escape.
  const std::vector<Name> names = {{"caf\xe9.cds", false},
                                   {"\xff\xfe.cds", false},
                                   {"caf\xc3\xa9.cds", true},
                                   {"q\"uo\\te.cds", true},
                                   {"tab\tnew\nline.cds", true}};
  for (const Name& name : names) {
    std::filesystem::copy_file(folder / "d.cds", folder / name.bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", "--json", name.bytes},
          std::vector<std::string>{"verify", "--json", name.bytes},
          std::vector<std::string>{"bench", name.bytes, "--cycles", "1", "--json"}}) {
      const ToolResult result = Ok(folder, args);
      nlohmann::json parsed;
      // The parser throws on ill-formed UTF-8 as well as on bad syntax, so this one call checks
      // both. It is an ASSERT because the checks below need the parsed object.
      ASSERT_NO_THROW(parsed = nlohmann::json::parse(result.out)) << args[0] << ": " << result.out;
      if (name.utf8) {
        EXPECT_EQ(parsed["file"], name.bytes) << args[0];
        // The key is present just for names that need it, so a reader can take its absence to mean
        // that "file" is exact.
        EXPECT_FALSE(parsed.contains("file_bytes")) << args[0];
      } else {
        // The exact bytes in hex beside a readable form.
        EXPECT_EQ(parsed["file_bytes"], Hex(name.bytes)) << args[0];
        // EF BF BD is U+FFFD, the replacement character. Finding one is enough: how many stand for
        // the lost bytes is left open.
        EXPECT_NE(parsed["file"].get<std::string>().find("\xef\xbf\xbd"), std::string::npos);
      }
    }
    std::filesystem::remove(folder / name.bytes);
  }
}

TEST(CliJsonTest, AFailedVerifyIsValidJsonToo) {
  ScratchFolder folder;
  // The literal is split after \x89 because a hex escape takes in every hex digit that follows,
  // and the C and D of "CDS" are hex digits.
  WriteFile(folder / "bad\xe9.cds",
            "\x89"
            "CDS\r\n\x1a\n and nothing more");
  const ToolResult result = RunTool(folder, {"verify", "--json", "bad\xe9.cds"});
  // The exit code tells of the failure while standard output still holds a whole JSON object.
  EXPECT_EQ(result.exitCode, 1);
  const nlohmann::json parsed = nlohmann::json::parse(result.out);
  EXPECT_EQ(parsed["ok"], false);
  EXPECT_NE(parsed["error"].get<std::string>().find("Invalid data packet"), std::string::npos);
}

// info reads the header, fields and parameters only: damaged records do not
// stop it (verify finds them), and XML is read whole as before.
TEST(CliInfoTest, TheDescriptionWithoutTheRecords) {
  ScratchFolder folder;
  Ok(folder, {"generate", "d.cds", "--records", "3000"});
  Ok(folder, {"set-param", "d.cds", "DISABLE_EDITS=true"});
  Ok(folder, {"set-field", "d.cds", "qty", "width=8"});
  const std::string whole = Ok(folder, {"info", "d.cds"}).out;
  std::string bytes = ReadFile(folder / "d.cds");
  // Flipping one bit makes sure the byte changes, and the file keeps its length. With 3000
  // records, the middle of the file is meant to lie among them, well past the description.
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
  WriteFile(folder / "damaged.cds", bytes);
  const std::string damaged = Ok(folder, {"info", "damaged.cds"}).out;
  // The comparison starts at the first line break because the first line names the file and so
  // differs. If there were no line break, substr would throw and the test would fail.
  EXPECT_EQ(damaged.substr(damaged.find('\n')), whole.substr(whole.find('\n')));
  EXPECT_NE(damaged.find("records: 3000\n"), std::string::npos) << damaged;
  EXPECT_NE(damaged.find("4. qty integer flags: - properties: width=8\n"), std::string::npos);
  // The parameter was given as true and is shown as 1.
  EXPECT_NE(damaged.find("DISABLE_EDITS=1\n"), std::string::npos) << damaged;
  // Verify must fail on the same file, or the equal output of info above would prove nothing about
  // damaged records.
  const ToolResult verify = RunTool(folder, {"verify", "damaged.cds"});
  EXPECT_EQ(verify.exitCode, 1);
  EXPECT_NE(verify.err.find("damaged.cds: Invalid data packet"), std::string::npos) << verify.err;
  Ok(folder, {"convert", "d.cds", "d.xml"});
  const std::string xml = Ok(folder, {"info", "d.xml"}).out;
  EXPECT_NE(xml.find("form: XML\nsize: "), std::string::npos) << xml;
  // The form and size differ between binary and XML, so the comparison begins at the record count.
  EXPECT_EQ(xml.substr(xml.find("records:")), whole.substr(whole.find("records:")));
}

TEST(CliInfoTest, SaysWhenThereIsNoFieldT1ForTheProgramsFileOrWhenAsked) {
  ScratchFolder folder;
  WriteFile(folder / "a.csv", "a,b\n1,x\n");
  Ok(folder, {"import", "a.csv", "a.cds", "--schema", "a:integer,b:string(4)"});
  // Same CSV and schema as a.cds: only the output name differs, so a note for this file can come
  // from nothing but its name.
  Ok(folder, {"import", "a.csv", "xxx.cds", "--schema", "a:integer,b:string(4)"});
  Ok(folder, {"generate", "d.cds", "--records", "5"});
  const std::string note =
      "note: no field t1, which the program's 有加索引 orders the records on\n";
  EXPECT_EQ(Ok(folder, {"info", "a.cds"}).out.find(note), std::string::npos);
  EXPECT_NE(Ok(folder, {"info", "a.cds", "--index-note"}).out.find(note), std::string::npos);
  EXPECT_NE(Ok(folder, {"info", "xxx.cds"}).out.find(note), std::string::npos);
  // Generated files have a field t1, so the note stays away even when asked for.
  EXPECT_EQ(Ok(folder, {"info", "d.cds", "--index-note"}).out.find(note), std::string::npos);
  // JSON gives the answer for any file, without --index-note.
  EXPECT_EQ(nlohmann::json::parse(Ok(folder, {"info", "--json", "a.cds"}).out)["index_field"],
            false);
  EXPECT_EQ(nlohmann::json::parse(Ok(folder, {"info", "--json", "d.cds"}).out)["index_field"],
            true);
}

// The type as --schema takes it, the text form within it.
TEST(CliInfoTest, ShowsTheTypeWithItsTextFormAsTheSchemaTakesIt) {
  ScratchFolder folder;
  WriteFile(folder / "a.csv", "at,ok\n2024-01-31T13:45:00,yes\n");
  Succeeds(folder, {"import", "a.csv", "a.cds"});
  const std::string info = Ok(folder, {"info", "a.cds"}).out;
  // The text form is part of the type here and is not listed again as a property: each line ends
  // at its flags. The JSON below gives it in both places.
  EXPECT_NE(info.find("  1. at datetime(T) flags: -\n  2. ok boolean(yes/no) flags: -\n"),
            std::string::npos)
      << info;
  const auto json = nlohmann::json::parse(Ok(folder, {"info", "a.cds", "--json"}).out);
  EXPECT_EQ(json["fields"][0]["type"], "datetime(T)");
  EXPECT_EQ(json["fields"][0]["properties"]["csvtext"], "T");
  // What info shows is what --schema takes back.
  Ok(folder, {"import", "a.csv", "b.cds", "--schema", "at:datetime(T),ok:boolean(yes/no)"});
  // The offset found in the first output is used on the second too. That fits because a.cds and
  // b.cds are equally long names; a longer one would shift the text.
  EXPECT_EQ(Ok(folder, {"info", "b.cds"}).out.substr(info.find("fields:")),
            info.substr(info.find("fields:")));
}

// Names that are not code page 950 text (FF, FE) are kept by their bytes,
// each apart, beside the ones that have text.
TEST(CliInfoTest, JsonKeepsEveryNameWithoutTextByItsBytes) {
  ScratchFolder folder;
  {
    // The inner block ends the dataset's life before the tool opens the file.
    data::TClientDataSet dataSet(nullptr);
    dataSet.FieldDefs().Add(core::String("t1"), data::TFieldType::ftInteger, 0);
    dataSet.CreateDataSet();
    // FF is set before FE on purpose: the output is expected in the order of setting, not sorted
    // by byte.
    ParamValueOf(dataSet, "\xFF", 1);
    ParamValueOf(dataSet, "\xFE", 2);
    ParamValueOf(dataSet, "OK", 3);
    data::TClientDataSet::ParamValue width;
    width.kind = data::TClientDataSet::ParamValue::kInteger;
    width.integer = 8;
    dataSet.SetFieldProperty(0, core::String("\xFF"), width);
    dataSet.SaveToFile(core::String(folder / "n.cds"));
  }
  const auto json = nlohmann::json::parse(Ok(folder, {"info", "n.cds", "--json"}).out);
  // The whole object is compared, so a nameless parameter that slipped in under a substitute key
  // would fail here.
  EXPECT_EQ(json["parameters"], nlohmann::json::parse(R"({"OK":3})"));
  EXPECT_EQ(
      json["parameters_bytes"],
      nlohmann::json::parse(R"([{"name_bytes":"ff","value":1},{"name_bytes":"fe","value":2}])"));
  EXPECT_EQ(json["fields"][0]["properties_bytes"],
            nlohmann::json::parse(R"([{"name_bytes":"ff","value":8}])"));
}

// A file that cannot be read still gives one JSON object, as verify's.
TEST(CliInfoTest, JsonForAFileThatCannotBeRead) {
  ScratchFolder folder;
  WriteFile(folder / "bad.cds", "neither form");
  // Two different failures: a file whose content is neither binary nor XML, and no file at all.
  for (const char* file : {"bad.cds", "missing.cds"}) {
    const ToolResult info = RunTool(folder, {"info", file, "--json"});
    const ToolResult verify = RunTool(folder, {"verify", file, "--json"});
    EXPECT_EQ(info.exitCode, 1) << file;
    // Standard output must match to the byte, so a change to the error object of either command
    // has to be made in both.
    EXPECT_EQ(info.out, verify.out) << file;
    const auto json = nlohmann::json::parse(info.out);
    EXPECT_EQ(json["ok"], false);
    EXPECT_EQ(json["file"], file);
    EXPECT_NE(info.err.find(json["error"].get<std::string>()), std::string::npos) << info.err;
  }
  Ok(folder, {"generate", "d.cds", "--records", "2"});
  // Success carries the same key, so a reader can test "ok" alone.
  EXPECT_EQ(nlohmann::json::parse(Ok(folder, {"info", "d.cds", "--json"}).out)["ok"], true);
}

TEST(CliMessagesTest, NameTheFileAndSayWhatToDo) {
  ScratchFolder folder;
  Ok(folder, {"generate", "d.cds", "--records", "5"});
  std::filesystem::create_directory(folder / "folder");
  // An ordinary file, used below as if it were a folder to provoke "Not a directory". The folder
  // "none" is never made, which gives "No such file or directory" instead.
  WriteFile(folder / "plain", "");
  WriteFile(folder / "short.csv", "a,b\n1\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"import", "folder", "x.cds"}, "cdstool: Cannot open file folder: Is a directory\n"},
      {{"import", "d.cds", "x.cds"},
       "cdstool: d.cds: this is a dataset file, not CSV (cdstool export writes its records as "
       "CSV; cdstool convert rewrites it in another form)\n"},
      {{"import", "short.csv", "x.cds"}, "the row has 1 value, the header 2"},
      {{"export", "d.cds", "--sqlite", "plain/x.db"},
       "cdstool: plain/x.db: cannot open the database: Not a directory\n"},
      {{"export", "d.cds", "--sqlite", "none/x.db"},
       "cdstool: none/x.db: cannot open the database: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const ToolResult result = RunTool(folder, c.args);
    EXPECT_EQ(result.exitCode, 1) << c.message;
    // Messages are looked for as substrings, so an entry without the program's name and line break
    // checks only part of its line.
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // No raw byte of a binary file reaches the terminal.
    EXPECT_EQ(result.err.find('\x89'), std::string::npos) << result.err;
    // The cases share one folder, so an output left by a failed import would show up here, in that
    // case and in those after it.
    EXPECT_FALSE(std::filesystem::exists(folder / "x.cds"));
  }
}

TEST(CliMessagesTest, AFolderThatCannotBeWrittenIsToldBeforeTheWork) {
  // Permission bits do not hold the superuser back, so the export would succeed and the test would
  // fail.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes any folder";
  ScratchFolder folder;
  Ok(folder, {"generate", "d.cds", "--records", "5"});
  std::filesystem::create_directory(folder / "ro");
  // Read and execute without write: the folder can be listed and entered, but no file can be
  // created in it.
  std::filesystem::permissions(
      folder / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const ToolResult result = RunTool(folder, {"export", "d.cds", "--sqlite", "ro/x.db"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("ro/x.db: cannot open the database: Permission denied"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace cdstool::testing
