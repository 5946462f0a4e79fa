// CSV as other programs write and read it, through the real tool: texts
// that would not come back are refused or counted, string sizes agree
// between export and import, invalid UTF-8 and other encodings, a plain
// header out, floats spelled with ".0", comments, files without a header,
// any delimiter, names-only schemas and the printed schema passed back.

#include <gtest/gtest.h>

#include "ToolRunner.h"
#include "core/String.h"
#include "data/TClientDataSet.h"

namespace cdstool::testing {
namespace {

using data::TFieldType;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A dataset of one string field holding `values` (code page 950 bytes as
// they are), written through the data layer as the program would.
void WriteStrings(const std::string& path, const core::String& name, int size,
                  const std::vector<std::string>& values) {
  data::TClientDataSet dataSet(nullptr);
  dataSet.FieldDefs().Add(name, TFieldType::ftString, size);
  dataSet.CreateDataSet();
  for (const std::string& value : values) {
    dataSet.Append();
    dataSet.Fields(0).SetAsValue(data::FieldValue::Bytes(value));
    dataSet.Post();
  }
  dataSet.SaveToFile(core::String(path));
}

// The bytes of the first field of every record.
std::vector<std::string> ReadStrings(const std::string& path) {
  data::TClientDataSet dataSet(nullptr);
  dataSet.SetFileName(core::String(path));
  dataSet.Open();
  std::vector<std::string> values;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    values.push_back(dataSet.Fields(0).AsValue().bytes);
  }
  return values;
}

TEST(CliCsvOptionsTest, ExportRefusesTextsThatWouldNotComeBackUnlessLossy) {
  ScratchFolder folder;
  // Bytes that are no character, and three codes that share a character
  // with another code, which import stores instead.
  WriteStrings(folder / "s.cds", core::String("s"), 8,
               {"ok",
                "\xFF\x80"
                "ab",
                "\xF9\xF9", "\xA2\xCC", "\xA2\xCE", "\xA4\xA4"});
  const ToolResult refused = RunTool(folder, {"export", "s.cds", "--out", "s.csv"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Has(refused.err,
                  "record 2, field s: the bytes FF (at byte 1) are not code page 950 "
                  "text and are written as \"?\""))
      << refused.err;
  EXPECT_TRUE(Has(refused.err, "--lossy")) << refused.err;
  EXPECT_FALSE(Exists(folder / "s.csv"));

  WriteStrings(folder / "dup.cds", core::String("s"), 8, {"\xA4\xA4\xF9\xF9"});
  const ToolResult second = RunTool(folder, {"export", "dup.cds"});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_TRUE(Has(second.err,
                  "record 1, field s: the code F9 F9 (at byte 3) is a second code of "
                  "its character and comes back as A2 A4"))
      << second.err;

  const ToolResult lossy = Succeeds(folder, {"export", "s.cds", "--out", "s.csv", "--lossy"});
  EXPECT_EQ(lossy.err, "cdstool: s.cds: 4 values changed by --lossy\n");
  Succeeds(folder, {"import", "s.csv", "back.cds"});
  EXPECT_EQ(ReadStrings(folder / "back.cds"),
            (std::vector<std::string>{"ok",
                                      "?\x80"
                                      "ab",
                                      "\xA2\xA4", "\xA4\x51", "\xA4\xCA", "\xA4\xA4"}));
  // What import stored comes back exactly.
  EXPECT_EQ(Succeeds(folder, {"export", "back.cds", "--lossy"}).err,
            "cdstool: back.cds: 0 values changed by --lossy\n");

  // A field name is checked as the values are.
  WriteStrings(folder / "name.cds", core::String("n\xFF"), 2, {"x"});
  const ToolResult badName = RunTool(folder, {"export", "name.cds"});
  EXPECT_EQ(badName.exitCode, 1);
  EXPECT_TRUE(Has(badName.err, "the name of field 1: the bytes FF")) << badName.err;
  const ToolResult lossyName = Succeeds(folder, {"export", "name.cds", "--lossy"});
  EXPECT_EQ(lossyName.out, "n?:string(2)\r\nx\r\n");
  EXPECT_EQ(lossyName.err, "cdstool: name.cds: 1 value changed by --lossy\n");
}

// A SQLite table holds the same texts as a CSV file would, so the same
// refusal holds, and the same count with --lossy.
TEST(CliCsvOptionsTest, ExportToSqliteRefusesTextsThatWouldNotComeBackUnlessLossy) {
  ScratchFolder folder;
  WriteStrings(folder / "s.cds", core::String("s"), 8,
               {"ok",
                "\xFF\x80"
                "ab",
                "\xF9\xF9"});
  const ToolResult refused = RunTool(folder, {"export", "s.cds", "--sqlite", "s.db"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Has(refused.err, "record 2, field s: the bytes FF (at byte 1)")) << refused.err;
  EXPECT_TRUE(Has(refused.err, "--lossy")) << refused.err;
  EXPECT_FALSE(Exists(folder / "s.db"));

  const ToolResult lossy = Succeeds(folder, {"export", "s.cds", "--sqlite", "s.db", "--lossy"});
  EXPECT_EQ(lossy.err, "cdstool: s.cds: 2 values changed by --lossy\n");
  Succeeds(folder, {"import", "s.db", "back.cds", "--table", "s"});
  EXPECT_EQ(ReadStrings(folder / "back.cds"), (std::vector<std::string>{"ok",
                                                                        "?\x80"
                                                                        "ab",
                                                                        "\xA2\xA4"}));

  WriteStrings(folder / "name.cds", core::String("n\xFF"), 2, {"x"});
  const ToolResult badName = RunTool(folder, {"export", "name.cds", "--sqlite", "n.db"});
  EXPECT_EQ(badName.exitCode, 1);
  EXPECT_TRUE(Has(badName.err, "the name of field 1: the bytes FF")) << badName.err;
}

TEST(CliCsvOptionsTest, ExportAndImportTakeTheSameStringSizes) {
  ScratchFolder folder;
  const std::string big(40000, 'x');
  WriteFile(folder / "big.csv", "s\n" + big + "\n");
  Succeeds(folder, {"import", "big.csv", "big.cds", "--schema", "s:string(40000)"});
  const std::string exported = Succeeds(folder, {"export", "big.cds"}).out;
  EXPECT_EQ(exported, "s:string(40000)\r\n" + big + "\r\n");
  WriteFile(folder / "again.csv", exported);
  Succeeds(folder, {"import", "again.csv", "again.cds"});
  EXPECT_EQ(ReadFile(folder / "again.cds"), ReadFile(folder / "big.cds"));
  // A plain header chooses a string as long as the dataset holds.
  EXPECT_EQ(Succeeds(folder, {"import", "big.csv", "--print-schema"}).out, "s:string(40000)\n");

  // The largest string the packet holds, made by the data layer.
  WriteStrings(folder / "most.cds", core::String("s"), 65535, {std::string(65535, 'y')});
  WriteFile(folder / "most.csv", Succeeds(folder, {"export", "most.cds"}).out);
  Succeeds(folder, {"import", "most.csv", "most2.cds"});
  EXPECT_EQ(ReadStrings(folder / "most2.cds"), ReadStrings(folder / "most.cds"));

  for (const auto& [schema, reason] : {std::pair{"s:string(65536)", "from 1 to 65535"},
                                       std::pair{"s:widestring(32768)", "from 1 to 32767"}}) {
    const ToolResult bad = RunTool(folder, {"import", "big.csv", "x.cds", "--schema", schema});
    EXPECT_EQ(bad.exitCode, 2) << schema;
    EXPECT_TRUE(Has(bad.err, reason)) << bad.err;
  }
}

TEST(CliCsvOptionsTest, TextThatIsNotUtf8IsRefusedAlikeWithAHint) {
  ScratchFolder folder;
  WriteFile(folder / "bad.csv", "a,b\n1,x\xFFy\n");
  WriteFile(folder / "latin1.csv", "name,city\nA,Z\xFCrich\n");
  for (const char* file : {"bad.csv", "latin1.csv"}) {
    const ToolResult printed = RunTool(folder, {"import", file, "--print-schema"});
    const ToolResult imported = RunTool(folder, {"import", file, "x.cds"});
    EXPECT_EQ(printed.exitCode, 1) << file;
    EXPECT_EQ(imported.exitCode, 1) << file;
    EXPECT_EQ(printed.err, imported.err);
    EXPECT_EQ(printed.out, "");
  }
  const ToolResult bad = RunTool(folder, {"import", "bad.csv", "--print-schema"});
  EXPECT_TRUE(Has(bad.err, "bad.csv: line 2, column 2 (b): the text is not valid UTF-8"))
      << bad.err;
  const ToolResult latin1 = RunTool(folder, {"import", "latin1.csv", "x.cds"});
  EXPECT_TRUE(Has(latin1.err, "line 2, column 2 (city): the text is not valid UTF-8 (it looks "))
      << latin1.err;
  EXPECT_FALSE(Exists(folder / "x.cds"));

  // Told the encoding, the file reads, and exports as UTF-8.
  Succeeds(folder, {"import", "latin1.csv", "l.cds", "--encoding", "latin1"});
  EXPECT_EQ(Succeeds(folder, {"export", "l.cds", "--header", "plain"}).out,
            "name,city\r\nA,Z\xC3\xBCrich\r\n");
  WriteFile(folder / "cp1252.csv", "price\n\x80 5\n");  // the euro sign of Windows-1252
  EXPECT_EQ(
      Succeeds(folder, {"import", "cp1252.csv", "--print-schema", "--encoding", "windows-1252"})
          .out,
      "price:string(4)\n");  // code page 950 has the euro sign too

  const ToolResult unknown =
      RunTool(folder, {"import", "latin1.csv", "x.cds", "--encoding", "no-such-code"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(Has(unknown.err, "--encoding")) << unknown.err;
}

// A code of code page 950 whose second byte is `trail`, for a fixture
// that puts that byte where a delimiter could be seen.
std::string Cp950CodeWithTrail(char trail) {
  for (int lead = 0xA4; lead <= 0xC6; ++lead) {
    const std::string code{static_cast<char>(lead), trail};
    if (core::ToUtf8(core::String(code)) != "?") return code;
  }
  return {};
}

TEST(CliCsvOptionsTest, Big5FilesKeepTheirBytes) {
  ScratchFolder folder;
  const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文, in UTF-8
  const std::string cp950 = core::FromUtf8(chinese).bytes();
  const std::string pipeTrail = Cp950CodeWithTrail('|');
  ASSERT_EQ(pipeTrail.size(), 2u);
  WriteFile(folder / "big5.csv", "name|note\n" + cp950 + "|" + pipeTrail + "\nab|c\n");
  Succeeds(folder, {"import", "big5.csv", "b.cds", "--encoding", "big5", "--delimiter", "|"});
  EXPECT_EQ(ReadStrings(folder / "b.cds"), (std::vector<std::string>{cp950, "ab"}));
  EXPECT_EQ(Succeeds(folder, {"export", "b.cds"}).out,
            "name:string(4),note:string(2)\r\n" + chinese + "," +
                core::ToUtf8(core::String(pipeTrail)) + "\r\nab,c\r\n");

  // A second code of a character would be stored as the other code.
  WriteFile(folder / "dup.csv", "s\nok\n\xF9\xF9\n");
  const ToolResult refused = RunTool(folder, {"import", "dup.csv", "d.cds", "--encoding", "cp950"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Has(refused.err,
                  "dup.csv: line 3: the code F9 F9 is a second code of its character "
                  "and would be stored as A2 A4 (--lossy"))
      << refused.err;
  const ToolResult lossy =
      Succeeds(folder, {"import", "dup.csv", "d.cds", "--encoding", "cp950", "--lossy"});
  EXPECT_TRUE(Has(lossy.err, "1 code stored as the other code of the character by --lossy"))
      << lossy.err;
  EXPECT_EQ(ReadStrings(folder / "d.cds"), (std::vector<std::string>{"ok", "\xA2\xA4"}));

  // Bytes that are no text of the encoding, at their line.
  WriteFile(folder / "broken.csv", "s\nok\n\xA4\n");
  const ToolResult broken =
      RunTool(folder, {"import", "broken.csv", "x.cds", "--encoding", "big5"});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_TRUE(Has(broken.err, "broken.csv: line 3: the bytes A4 0A are not CP950 text"))
      << broken.err;
}

TEST(CliCsvOptionsTest, PlainHeaderForOtherPrograms) {
  ScratchFolder folder;
  WriteFile(folder / "t.csv",
            "\"a,b:integer\",s:string(3),when:datetime(T)\r\n1,x,2024-01-31T13:45:00\r\n");
  Succeeds(folder, {"import", "t.csv", "t.cds"});
  EXPECT_EQ(Succeeds(folder, {"export", "t.cds", "--header", "plain"}).out,
            "\"a,b\",s,when\r\n1,x,2024-01-31T13:45:00\r\n");
  EXPECT_EQ(Succeeds(folder, {"export", "t.cds", "--header", "typed"}).out,
            ReadFile(folder / "t.csv"));
  EXPECT_EQ(Succeeds(folder, {"export", "t.cds"}).out, ReadFile(folder / "t.csv"));
  EXPECT_EQ(RunTool(folder, {"export", "t.cds", "--header", "names"}).exitCode, 2);
}

TEST(CliCsvOptionsTest, FloatsWrittenWithPointZeroStayFloats) {
  ScratchFolder folder;
  // As Python and pandas write floats.
  const std::string body = "earth,6378137.0\nmoon,1737400.5\ntiny,1e-05\nhuge,1e+16\nnone,\n";
  WriteFile(folder / "r.csv", "body,radius\n" + body);
  EXPECT_EQ(Succeeds(folder, {"import", "r.csv", "--print-schema"}).out,
            "body:string(5),radius:float(.0)\n");
  Succeeds(folder, {"import", "r.csv", "r.cds"});
  const std::string exported = Succeeds(folder, {"export", "r.cds"}).out;
  EXPECT_EQ(FirstLine(exported), "body:string(5),radius:float(.0)");
  EXPECT_EQ(Body(exported), body);
  WriteFile(folder / "typed.csv", exported);
  Succeeds(folder, {"import", "typed.csv", "typed.cds"});
  EXPECT_EQ(ReadFile(folder / "typed.cds"), ReadFile(folder / "r.cds"));
  // A declared float(.0) writes any float that way.
  WriteFile(folder / "s.csv", "x\n3\n2.5\n");
  Succeeds(folder, {"import", "s.csv", "s.cds", "--schema", "x:float(.0)"});
  EXPECT_EQ(Body(Succeeds(folder, {"export", "s.cds"}).out), "3.0\n2.5\n");
}

TEST(CliCsvOptionsTest, TzdataLikeFileWithCommentsAndNoHeader) {
  ScratchFolder folder;
  const std::string rows =
      "AD\t+4230+00131\tEurope/Andorra\n"
      "AE,OM,RE\t+2518+05518\tAsia/Dubai\tcomment here\n"
      "AQ\t-6736+06253\tAntarctica/Mawson\tMawson\n";
  WriteFile(folder / "zone.tab",
            "# tzdata-like\n#codes\tcoordinates\tTZ\tcomments\r\n" + rows + "# the end");
  // The widest row gives the fields; a shorter one needs --fill-missing,
  // in the printed schema as in the import.
  const std::vector<std::string> options = {"--no-header", "--comment", "#", "--delimiter", "tab"};
  for (const char* print : {"--print-schema", "x.cds"}) {
    std::vector<std::string> args = {"import", "zone.tab", print};
    args.insert(args.end(), options.begin(), options.end());
    const ToolResult short_ = RunTool(folder, args);
    EXPECT_EQ(short_.exitCode, 1);
    EXPECT_TRUE(Has(short_.err,
                    "zone.tab: line 3, column 4: a value is missing: the row has 3 "
                    "values, the widest row 4 (--fill-missing"))
        << short_.err;
  }
  std::vector<std::string> args = {"import", "zone.tab", "--print-schema", "--fill-missing"};
  args.insert(args.end(), options.begin(), options.end());
  EXPECT_EQ(Succeeds(folder, args).out, "c1:string(8),c2:string(11),c3:string(17),c4:string(12)\n");
  Succeeds(folder, {"import", "zone.tab", "z.cds", "--no-header", "--comment", "#", "--delimiter",
                    "\\t", "--fill-missing"});
  // The filled value comes back as a null: an empty value at the end.
  EXPECT_EQ(Body(Succeeds(folder, {"export", "z.cds", "--delimiter", "tab"}).out),
            "AD\t+4230+00131\tEurope/Andorra\t\n" + rows.substr(rows.find('\n') + 1));

  // Names only: the types still come from the values.
  Succeeds(folder, {"import", "zone.tab", "n.cds", "--schema", "codes,coordinates,tz,comments",
                    "--comment", "#", "--delimiter", "tab", "--fill-missing"});
  EXPECT_EQ(FirstLine(Succeeds(folder, {"export", "n.cds"}).out),
            "codes:string(8),coordinates:string(11),tz:string(17),comments:string(12)");
  // A comment line inside the records, and a line number after comments.
  WriteFile(folder / "mid.tab", "# one\n# two\na\tb\n1\t2\n# three\nx\t4\n");
  const ToolResult mid = RunTool(folder, {"import", "mid.tab", "m.cds", "--comment", "#",
                                          "--delimiter", "tab", "--schema", "a:integer,b"});
  EXPECT_EQ(mid.exitCode, 1);
  EXPECT_TRUE(Has(mid.err, "mid.tab: line 6, column 1 (a): \"x\" is not a whole number"))
      << mid.err;
  EXPECT_EQ(RunTool(folder, {"import", "mid.tab", "x.cds", "--comment", "##"}).exitCode, 2);
  EXPECT_EQ(RunTool(folder, {"import", "mid.tab", "x.cds", "--comment", ","}).exitCode, 2);
}

TEST(CliCsvOptionsTest, AnySingleByteDelimiter) {
  ScratchFolder folder;
  WriteFile(folder / "s.txt", "a b\n12 x\n");
  Succeeds(folder, {"import", "s.txt", "s.cds", "--delimiter", " "});
  EXPECT_EQ(Succeeds(folder, {"export", "s.cds"}).out, "a:smallint,b:string(1)\r\n12,x\r\n");
  // A colon delimiter quotes the typed header's cells, and reads them back.
  const std::string colon = Succeeds(folder, {"export", "s.cds", "--delimiter", ":"}).out;
  EXPECT_EQ(colon, "\"a:smallint\":\"b:string(1)\"\r\n12:x\r\n");
  WriteFile(folder / "c.txt", colon);
  Succeeds(folder, {"import", "c.txt", "c.cds", "--delimiter", ":"});
  EXPECT_EQ(ReadFile(folder / "c.cds"), ReadFile(folder / "s.cds"));
  for (const char* bad : {"\"", "ab", "\n"}) {
    const ToolResult refused = RunTool(folder, {"import", "s.txt", "x.cds", "--delimiter", bad});
    EXPECT_EQ(refused.exitCode, 2) << bad;
    EXPECT_TRUE(Has(refused.err, "single byte")) << refused.err;
  }
}

TEST(CliCsvOptionsTest, NamesOnlySchemaAndThePrintedSchemaPassedBack) {
  ScratchFolder folder;
  WriteFile(folder / "c.csv", "code,name\n004,Andorra\n012,Algeria\n");
  EXPECT_EQ(Succeeds(folder, {"import", "c.csv", "--print-schema", "--schema", "code,name"}).out,
            "code:string(3),name:string(7)\n");
  EXPECT_EQ(
      Succeeds(folder, {"import", "c.csv", "--print-schema", "--schema", "code:string(8),name"})
          .out,
      "code:string(8),name:string(7)\n");

  // Names with commas, quotes, colons and parentheses are quoted, and the
  // printed text reads the file the same way. A name of the shape name:type
  // is one with --header plain.
  WriteFile(folder / "odd.csv", "\"a,b\",\"say \"\"hi\"\"\",x:y,p(q\n10,20,30,40\n");
  const std::string schema =
      Succeeds(folder, {"import", "odd.csv", "--print-schema", "--header", "plain"}).out;
  EXPECT_EQ(schema,
            "\"a,b\":smallint,\"say \"\"hi\"\"\":smallint,\"x:y\":smallint,\"p(q\":smallint\n");
  Succeeds(folder, {"import", "odd.csv", "plain.cds", "--header", "plain"});
  Succeeds(folder, {"import", "odd.csv", "given.cds", "--schema", FirstLine(schema)});
  EXPECT_EQ(ReadFile(folder / "given.cds"), ReadFile(folder / "plain.cds"));
  // The names alone, quoted the same way.
  Succeeds(folder, {"import", "odd.csv", "names.cds", "--schema",
                    "\"a,b\",\"say \"\"hi\"\"\",\"x:y\",\"p(q\""});
  EXPECT_EQ(ReadFile(folder / "names.cds"), ReadFile(folder / "plain.cds"));
}

TEST(CliCsvOptionsTest, FineFractionsOfASecondRoundOnlyWithLossy) {
  ScratchFolder folder;
  WriteFile(folder / "t.csv",
            "when,at\n2024-01-31 13:45:00.1234567,13:45:00.9996\n"
            "2024-12-31T23:59:59.9995Z,23:59:59.999\n");
  const ToolResult refused =
      RunTool(folder, {"import", "t.csv", "t.cds", "--schema", "when:datetime,at:time"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Has(refused.err,
                  "line 2, column 1 (when): \"2024-01-31 13:45:00.1234567\" has more "
                  "than three digits after the second"))
      << refused.err;
  EXPECT_TRUE(Has(refused.err, "--lossy rounds it")) << refused.err;
  const ToolResult lossy = Succeeds(
      folder, {"import", "t.csv", "t.cds", "--schema", "when:datetime,at:time", "--lossy"});
  EXPECT_EQ(lossy.err, "cdstool: t.csv: 3 values changed by --lossy\n");
  EXPECT_EQ(Body(Succeeds(folder, {"export", "t.cds"}).out),
            "2024-01-31 13:45:00.123,13:45:01\n2025-01-01 00:00:00,23:59:59.999\n");
  WriteFile(folder / "late.csv", "at\n23:59:59.9999\n");
  const ToolResult late =
      RunTool(folder, {"import", "late.csv", "x.cds", "--schema", "at:time", "--lossy"});
  EXPECT_EQ(late.exitCode, 1);
  EXPECT_TRUE(Has(late.err, "rounds to 24:00:00")) << late.err;
}

// A header cell with a colon is a name with --header plain; an empty
// --delimiter is a usage error, not a comma; a row of another width than
// --schema's fields says so, not "the header".
TEST(CliCsvOptionsTest, PlainHeaderEmptyDelimiterAndTheSchemasWidth) {
  ScratchFolder folder;
  WriteFile(folder / "colon.csv", "time:utc,12:30\n1,2\n");
  const ToolResult typed = RunTool(folder, {"import", "colon.csv", "x.cds"});
  EXPECT_EQ(typed.exitCode, 1);
  EXPECT_TRUE(Has(typed.err,
                  "line 1, column 1: the header needs name:type values: unknown type "
                  "\"utc\""))
      << typed.err;
  EXPECT_TRUE(Has(typed.err, "--header plain")) << typed.err;
  Succeeds(folder, {"import", "colon.csv", "x.cds", "--header", "plain"});
  EXPECT_EQ(Succeeds(folder, {"export", "x.cds", "--header", "plain"}).out,
            "time:utc,12:30\r\n1,2\r\n");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", "colon.csv", "y.cds", "--header", "plain"},
        std::vector<std::string>{"export", "x.cds", "--out", "y.csv"}}) {
    std::vector<std::string> empty = args;
    empty.insert(empty.end(), {"--delimiter", ""});
    const ToolResult refused = RunTool(folder, empty);
    EXPECT_EQ(refused.exitCode, 2) << args[0];
    EXPECT_TRUE(Has(refused.err, "--delimiter: needs a byte")) << refused.err;
    Succeeds(folder, args);  // the same without it runs
  }

  WriteFile(folder / "short.csv", "a,b\n1,2\n3\n");
  for (const char* schema : {"a,b", "a:integer,b:integer"}) {
    const ToolResult short_ = RunTool(folder, {"import", "short.csv", "s.cds", "--schema", schema});
    EXPECT_EQ(short_.exitCode, 1);
    EXPECT_TRUE(Has(short_.err,
                    "line 3, column 2: a value is missing: the row has 1 value, the "
                    "schema 2 (--fill-missing"))
        << short_.err;
  }
}

}  // namespace
}  // namespace cdstool::testing
