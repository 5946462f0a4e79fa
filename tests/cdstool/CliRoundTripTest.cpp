// Round trips through the real tool: generate -> export -> import -> export
// gives the same CSV; a CSV of every type comes back byte for byte; binary
// -> XML -> binary keeps records, parameters, properties and the change log.

#include <gtest/gtest.h>

#include <sstream>

#include "ToolRunner.h"
#include "data/TClientDataSet.h"

namespace cdstool::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// info without the lines that name the file, its form and its size.
std::string InfoWithoutFileLines(const std::string& info) {
  std::string kept;
  for (const std::string& line : Lines(info)) {
    if (line.rfind("file:", 0) == 0 || line.rfind("form:", 0) == 0 || line.rfind("size:", 0) == 0) {
      continue;
    }
    kept += line + "\n";
  }
  return kept;
}

TEST(CliRoundTripTest, GenerateExportImportExport) {
  for (const char* t1 : {"integer", "string"}) {
    SCOPED_TRACE(t1);
    ScratchFolder folder;
    Ok(folder, {"generate", "gen.cds", "--records", "500", "--t1", t1});
    const std::string first = Ok(folder, {"export", "gen.cds"}).out;
    Ok(folder, {"export", "gen.cds", "--out", "gen.csv"});
    EXPECT_EQ(ReadFile(folder / "gen.csv"), first);  // --out writes what stdout shows

    const std::vector<std::string> lines = Lines(first);
    ASSERT_EQ(lines.size(), 501u);
    EXPECT_EQ(lines[0], std::string("t1:") +
                            (t1 == std::string("string") ? "string(16)" : "integer") +
                            ",name:string(24),amount:float,qty:integer,created:datetime,"
                            "note:string(40),flag:boolean\r");
    int nullNotes = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
      nullNotes += lines[i].find(",,") != std::string::npos;
    EXPECT_GT(nullNotes, 20);  // about one in ten
    EXPECT_LT(nullNotes, 90);

    Ok(folder, {"import", "gen.csv", "again.cds"});
    EXPECT_EQ(Ok(folder, {"export", "again.cds"}).out, first);
    // The same records, nulls and empty texts apart, make the same file.
    EXPECT_EQ(ReadFile(folder / "again.cds"), ReadFile(folder / "gen.cds"));
    const std::string info = Ok(folder, {"info", "again.cds"}).out;
    EXPECT_NE(info.find("records: 500\n"), std::string::npos) << info;
    EXPECT_NE(info.find("changes: 0\n"), std::string::npos) << info;
  }
}

TEST(CliRoundTripTest, GenerateIsDeterministicPerSeed) {
  ScratchFolder folder;
  Ok(folder, {"generate", "a.cds", "--records", "300"});
  Ok(folder, {"generate", "b.cds", "--records", "300"});
  Ok(folder, {"generate", "c.cds", "--records", "300", "--seed", "7"});
  EXPECT_EQ(ReadFile(folder / "a.cds"), ReadFile(folder / "b.cds"));
  EXPECT_NE(Ok(folder, {"export", "a.cds"}).out, Ok(folder, {"export", "c.cds"}).out);
  const std::string info = Ok(folder, {"info", "a.cds"}).out;
  EXPECT_NE(info.find("changes: 0\n"), std::string::npos) << info;  // merged before saving
}

// A CSV in the form export writes comes back byte for byte: every type,
// nulls, empty texts, quoting, line breaks and double-byte text.
TEST(CliRoundTripTest, EveryTypeComesBackByteForByte) {
  const std::string csv =
      "s:string(12),w:widestring(4),si:smallint,i:integer,li:largeint,u:word,a:autoinc,"
      "b:boolean,f:float,c:currency,d:date,t:time,dt:datetime,m:memo,x:blob,\"odd,name:"
      "integer\"\r\n"
      "\xE4\xB8\xAD\xE6\x96\x87,\xE7\xB9\x81\xE9\xAB\x94,-32768,-2147483648,-9223372036854775808,"
      "65535,1,true,0.1,-12.25,0001-01-01,00:00:00.001,2024-01-31 13:45:00.250,"
      "\"line one\nline \"\"two\"\", with comma\",00ff10,7\r\n"
      ",,,,,,2,,,,,,,,,\r\n"
      "\"\",\"\",32767,2147483647,9223372036854775807,0,3,false,1.7976931348623157e+308,0,"
      "9999-12-31,23:59:59.999,9999-12-31 23:59:59.999,\"\",\"\",-1\r\n"
      // A wide string holds what code page 950 cannot: here a surrogate pair.
      "x,\xF0\x9F\x98\x80,,,,,4,,,,,,,,,\r\n";
  ScratchFolder folder;
  WriteFile(folder / "all.csv", csv);
  Ok(folder, {"import", "all.csv", "all.cds"});
  EXPECT_EQ(Ok(folder, {"export", "all.cds"}).out, csv);
  Ok(folder, {"import", "all.csv", "all.xml"});
  EXPECT_EQ(Ok(folder, {"export", "all.xml"}).out, csv);
}

TEST(CliRoundTripTest, SchemaOptionAndLossyImport) {
  ScratchFolder folder;
  WriteFile(folder / "plain.csv", "1,caf\xC3\xA9 \xF0\x9F\x98\x80\n2,ok\n");
  const ToolResult strict =
      RunTool(folder, {"import", "plain.csv", "p.cds", "--schema", "id:integer,note:string(20)"});
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_NE(strict.err.find("line 1, column 2 (note)"), std::string::npos) << strict.err;
  EXPECT_FALSE(Exists(folder / "p.cds"));
  const ToolResult lossy = Succeeds(folder, {"import", "plain.csv", "p.cds", "--schema",
                                             "id:integer,note:string(20)", "--lossy"});
  EXPECT_EQ(lossy.err, "cdstool: plain.csv: 1 value changed by --lossy\n");
  const std::vector<std::string> lines = Lines(Ok(folder, {"export", "p.cds"}).out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "id:integer,note:string(20)\r");
  EXPECT_EQ(lines[1].substr(0, 2), "1,");
  EXPECT_NE(lines[1].find('?'), std::string::npos) << lines[1];  // the emoji
}

// Posts an edit, an insertion and a deletion through the data layer and
// closes, which writes them to the file as logged changes.
void AddLoggedChanges(const std::string& path) {
  data::TClientDataSet dataSet(nullptr);
  dataSet.SetFileName(path.c_str());
  dataSet.Open();
  dataSet.First();
  dataSet.Edit();
  dataSet.Fields(1).SetAsString("edited");
  dataSet.Post();
  dataSet.Append();
  dataSet.Fields(0).SetAsLargeInt(99);
  dataSet.Post();
  dataSet.Last();
  dataSet.Prior();
  dataSet.Delete();
  dataSet.Close();
}

TEST(CliRoundTripTest, BinaryToXmlToBinaryKeepsEverything) {
  ScratchFolder folder;
  WriteFile(folder / "in.csv",
            "id:integer,name:string(10),when:datetime\n1,a,2024-01-31T13:45:00.250\n2,b,\n3,c,"
            "2000-01-01T00:00:00.000\n");
  Ok(folder, {"import", "in.csv", "base.cds"});
  AddLoggedChanges(folder / "base.cds");
  Ok(folder, {"set-param", "base.cds", "DISABLE_EDITS=true", "NOTE=\xE4\xB8\xAD\xE6\x96\x87",
              "LEVEL=3", "RATIO=0.5"});
  Ok(folder, {"set-field", "base.cds", "NAME", "label=\xE5\x90\x8D\xE7\xA8\xB1", "width=30",
              "visible=false", "readonly=true"});
  const std::string info = Ok(folder, {"info", "base.cds"}).out;
  EXPECT_NE(info.find("changes: 3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("form: binary\n"), std::string::npos) << info;
  EXPECT_NE(info.find("DISABLE_EDITS=1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("NOTE=\"\xE4\xB8\xAD\xE6\x96\x87\"\n"), std::string::npos) << info;
  EXPECT_NE(info.find("label=\"\xE5\x90\x8D\xE7\xA8\xB1\""), std::string::npos) << info;
  EXPECT_NE(info.find("width=30"), std::string::npos) << info;

  Ok(folder, {"convert", "base.cds", "mid.XML"});  // the extension's letter case does not matter
  const std::string xmlInfo = Ok(folder, {"info", "mid.XML"}).out;
  EXPECT_NE(xmlInfo.find("form: XML\n"), std::string::npos) << xmlInfo;
  EXPECT_NE(ReadFile(folder / "mid.XML"), ReadFile(folder / "base.cds"));
  Ok(folder, {"convert", "mid.XML", "back.cds"});

  EXPECT_EQ(ReadFile(folder / "back.cds"), ReadFile(folder / "base.cds"));
  EXPECT_EQ(InfoWithoutFileLines(Ok(folder, {"info", "back.cds"}).out), InfoWithoutFileLines(info));
  EXPECT_EQ(InfoWithoutFileLines(xmlInfo), InfoWithoutFileLines(info));
  EXPECT_EQ(Ok(folder, {"export", "back.cds"}).out, Ok(folder, {"export", "base.cds"}).out);
}

TEST(CliRoundTripTest, EmptyValuesClearParametersAndProperties) {
  ScratchFolder folder;
  Ok(folder, {"generate", "g.cds", "--records", "3"});
  Ok(folder, {"set-param", "g.cds", "DISABLE_INSERTS=true", "KEEP=1"});
  Ok(folder, {"set-field", "g.cds", "qty", "label=Quantity", "width=8"});
  Ok(folder, {"set-param", "g.cds", "DISABLE_INSERTS="});
  Ok(folder, {"set-field", "g.cds", "qty", "label="});
  const std::string info = Ok(folder, {"info", "g.cds"}).out;
  EXPECT_EQ(info.find("DISABLE_INSERTS"), std::string::npos) << info;
  EXPECT_NE(info.find("KEEP=1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("parameters: 1\n"), std::string::npos) << info;
  EXPECT_EQ(info.find("Quantity"), std::string::npos) << info;
  EXPECT_NE(info.find("4. qty integer flags: - properties: width=8\n"), std::string::npos) << info;
}

// The progress bar appears on a terminal (here at once: the runner sets no
// delay; every other test shows that nothing is drawn when standard error is
// a file), and is erased at the end.
TEST(CliProgressTest, DrawnOnATerminalAndErased) {
  ScratchFolder folder;
  const ToolResult result = RunToolOnTerminal(folder, {"generate", "big.cds", "--records", "5000"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("\rgenerate ["), std::string::npos) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - 4), "\r\033[K") << result.err;
}

}  // namespace
}  // namespace cdstool::testing
