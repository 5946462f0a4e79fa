// CSV as it comes and SQLite tables, through the real tool: plain headers
// whose types are chosen from the values, short rows, delimiters, and the
// round trips dataset -> SQLite -> dataset and CSV -> dataset -> CSV.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "ToolRunner.h"

namespace cdstool::testing {
namespace {

// Runs the built tool in a scratch folder and compares what it prints, exports and stores. A test
// imports a CSV file or a SQLite table into a dataset, exports it again and checks the text
// against the input or a literal; some also compare two dataset files byte by byte, which shows
// differences the text could hide. Steps inside a test read files that earlier steps wrote, so
// their order matters.
const std::string kCountries = std::string(CDSTOOL_DATA) + "/countries.csv";
// Compared whole with the printed schema and the exported header, then passed back through
// --schema, so it has to match the tool's own spelling to the byte.
const char kCountriesSchema[] =
    "numeric:string(3),alpha2:string(2),name:widestring(21),native:widestring(19),"
    "population:integer,area:float,landlocked:boolean,un_since:date,updated:datetime,"
    "eu:boolean(Yes/No)";

TEST(CliCsvTest, PlainHeaderGetsTypesAndEveryTextComesBack) {
  ScratchFolder folder;
  const ToolResult printed = Succeeds(folder, {"import", kCountries, "--print-schema"});
  EXPECT_EQ(printed.out, std::string(kCountriesSchema) + "\n");
  EXPECT_EQ(printed.err, "");

  const ToolResult imported = Succeeds(folder, {"import", kCountries, "c.cds"});
  EXPECT_NE(imported.err.find(std::string("schema: ") + kCountriesSchema), std::string::npos)
      << imported.err;
  const std::string exported = Succeeds(folder, {"export", "c.cds"}).out;
  EXPECT_EQ(FirstLine(exported), kCountriesSchema);
  // The first lines differ by design, plain names in the file and name:type in the export, so the
  // comparison leaves them out.
  EXPECT_EQ(Body(exported), Body(ReadFile(kCountries)));

  // The printed schema, passed back, reads the same file the same way.
  Succeeds(folder, {"import", kCountries, "again.cds", "--schema", kCountriesSchema});
  EXPECT_EQ(ReadFile(folder / "again.cds"), ReadFile(folder / "c.cds"));
}

// Spellings of booleans and the T of date-times are kept with the field, so
// export writes them as they came, and a header can name them.
TEST(CliCsvTest, TextFormsSurviveTheDataset) {
  ScratchFolder folder;
  // No single pair of spellings covers y, n and Y, so a boolean could not give the Y back and the
  // column becomes string(1). The empty second date is a null and does not stop datetime(T).
  const std::string body = "y,2024-01-31T13:45:00\r\nn,\r\nY,2024-02-01T08:00:00.250\r\n";
  WriteFile(folder / "f.csv", "ok,when\r\n" + body);
  const ToolResult bad = RunTool(folder, {"import", "f.csv", "f.cds"});
  EXPECT_NE(bad.err.find("schema: ok:string(1),when:datetime(T)"), std::string::npos) << bad.err;
  WriteFile(folder / "f.csv", "ok,when\r\n" + std::string("t,2024-01-31T13:45:00\r\n") +
                                  "f,\r\nt,2024-02-01T08:00:00.250\r\n");
  // The import above may have left f.cds behind, and import replaces an existing file only with
  // --force.
  Succeeds(folder, {"import", "f.csv", "f.cds", "--force"});
  const std::string exported = Succeeds(folder, {"export", "f.cds"}).out;
  EXPECT_EQ(exported,
            "ok:boolean(t/f),when:datetime(T)\r\nt,2024-01-31T13:45:00\r\nf,\r\n"
            "t,2024-02-01T08:00:00.250\r\n");
  WriteFile(folder / "typed.csv", exported);
  Succeeds(folder, {"import", "typed.csv", "typed.cds"});
  EXPECT_EQ(ReadFile(folder / "typed.cds"), ReadFile(folder / "f.cds"));
  // The pair yes/false mixes two spellings. The fault lies in the option and not in the CSV file,
  // hence exit code 2, and the message offers a valid pair.
  const ToolResult badForm =
      RunTool(folder, {"import", "f.csv", "x.cds", "--schema", "ok:boolean(yes/false),when:date"});
  EXPECT_EQ(badForm.exitCode, 2);
  EXPECT_NE(badForm.err.find("boolean(yes/no)"), std::string::npos) << badForm.err;
}

TEST(CliCsvTest, ShortRowsAreRefusedOrFilled) {
  ScratchFolder folder;
  // As Debian's release table has it: the last dates are missing.
  WriteFile(folder / "rel.csv",
            "version,codename,created,release,eol\n"
            "12,Bookworm,2021-08-14,2023-06-10,2026-06-10\n"
            "13,Trixie,2023-06-10\n"
            ",Sid,1993-08-16\n");
  const ToolResult refused = RunTool(folder, {"import", "rel.csv", "rel.cds"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("rel.csv: line 3, column 4: a value is missing"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--fill-missing"), std::string::npos) << refused.err;
  EXPECT_FALSE(Exists(folder / "rel.cds"));

  const ToolResult filled = Succeeds(folder, {"import", "rel.csv", "rel.cds", "--fill-missing"});
  EXPECT_NE(filled.err.find("2 short rows filled with nulls"), std::string::npos) << filled.err;
  const std::string exported = Succeeds(folder, {"export", "rel.cds"}).out;
  EXPECT_EQ(exported,
            "version:smallint,codename:string(8),created:date,release:date,eol:date\r\n"
            "12,Bookworm,2021-08-14,2023-06-10,2026-06-10\r\n"
            "13,Trixie,2023-06-10,,\r\n"
            ",Sid,1993-08-16,,\r\n");
}

TEST(CliCsvTest, DelimitersAndTsv) {
  ScratchFolder folder;
  // The .tsv name alone selects the tab, for reading here and for writing back.tsv below. The
  // comma in x,y is then plain text and needs quotes only where the comma delimits.
  WriteFile(folder / "t.tsv", "a\tb\n12\tx,y\n");
  Succeeds(folder, {"import", "t.tsv", "t.cds"});
  EXPECT_EQ(Succeeds(folder, {"export", "t.cds"}).out, "a:smallint,b:string(3)\r\n12,\"x,y\"\r\n");
  Succeeds(folder, {"export", "t.cds", "--out", "back.tsv"});
  EXPECT_EQ(ReadFile(folder / "back.tsv"), "a:smallint\tb:string(3)\r\n12\tx,y\r\n");
  Succeeds(folder, {"export", "t.cds", "--delimiter", ";", "--out", "semi.csv"});
  Succeeds(folder, {"import", "semi.csv", "semi.cds", "--delimiter", ";"});
  EXPECT_EQ(ReadFile(folder / "semi.cds"), ReadFile(folder / "t.cds"));
  const ToolResult bad = RunTool(folder, {"import", "t.tsv", "x.cds", "--delimiter", "::"});
  EXPECT_EQ(bad.exitCode, 2) << bad.err;

  // A link is written through to its file, which keeps its permission bits.
  ASSERT_EQ(::chmod((folder / "back.tsv").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("back.tsv", (folder / "link.tsv").c_str()), 0);
  // An explicit --delimiter wins over the .tsv name. Export writes over the existing file without
  // --force, unlike import, convert and generate.
  Succeeds(folder, {"export", "t.cds", "--delimiter", ",", "--out", "link.tsv"});
  struct stat link {
  }, file{};
  // lstat looks at the link itself and stat at the file behind it. An export that renamed a new
  // file over the link would fail the S_ISLNK check, and one that replaced the target with a fresh
  // file could lose the 0600 set above.
  ASSERT_EQ(::lstat((folder / "link.tsv").c_str(), &link), 0);
  ASSERT_EQ(::stat((folder / "back.tsv").c_str(), &file), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(folder / "back.tsv"), "a:smallint,b:string(3)\r\n12,\"x,y\"\r\n");
}

// Every field type, nulls and empty texts, through a SQLite table whose
// name and columns need quoting; a file is told a database by its bytes.
TEST(CliCsvTest, DatasetToSqliteToDatasetKeepsEveryValue) {
  // Written exactly as export writes it, since the result is compared with this very text. The
  // first and third records hold the limits of the integer types, such as -32768 and 32767 for
  // smallint. The second is null everywhere but in the autoinc field. An unquoted empty cell is a
  // null and a quoted one an empty text, and SQLite has to keep the two apart.
  const std::string csv =
      "s:string(12),w:widestring(4),si:smallint,i:integer,li:largeint,u:word,a:autoinc,"
      "b:boolean,f:float,c:currency,d:date,t:time,dt:datetime,m:memo,x:blob,"
      "\"odd \"\"name\"\":integer\"\r\n"
      "\xE4\xB8\xAD\xE6\x96\x87,\xF0\x9F\x98\x80,-32768,-2147483648,-9223372036854775808,"
      "65535,1,true,0.1,-12.25,0001-01-01,00:00:00.001,2024-01-31 13:45:00.250,"
      "\"line one\nline \"\"two\"\", with comma\",00ff10,7\r\n"
      ",,,,,,2,,,,,,,,,\r\n"
      "\"\",\"\",32767,2147483647,9223372036854775807,0,3,false,inf,0,"
      "9999-12-31,23:59:59.999,9999-12-31 23:59:59.999,\"\",\"\",-1\r\n";
  ScratchFolder folder;
  WriteFile(folder / "all.csv", csv);
  Succeeds(folder, {"import", "all.csv", "all.cds"});
  Succeeds(folder, {"export", "all.cds", "--sqlite", "out.csv", "--table", "it's \"t\""});
  Succeeds(folder, {"import", "out.csv", "back.cds", "--table", "it's \"t\""});
  EXPECT_EQ(Succeeds(folder, {"export", "back.cds"}).out, csv);
  EXPECT_EQ(ReadFile(folder / "back.cds"), ReadFile(folder / "all.cds"));

  // A second export into the same database refuses the taken name and
  // leaves the table as it was.
  const ToolResult again =
      RunTool(folder, {"export", "all.cds", "--sqlite", "out.csv", "--table", "it's \"t\""});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
  Succeeds(folder, {"import", "out.csv", "back2.cds", "--table", "it's \"t\""});
  EXPECT_EQ(ReadFile(folder / "back2.cds"), ReadFile(folder / "all.cds"));
}

// ASSERT_EQ returns from the function it stands in, so this one must be void, and a failure here
// does not stop the calling test.
void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
}

TEST(CliCsvTest, ForeignSqliteTableTakesItsDeclaredTypes) {
  ScratchFolder folder;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder / "shop.db").c_str(), &db), SQLITE_OK);
  // The second row decides several types. The time zone in seen fits no datetime, so the column
  // becomes string(25), the length of that value. VARCHAR(6) keeps its declared size although
  // '004' has three characters, and as text it keeps its zeros.
  Exec(db,
       "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, label TEXT, price REAL, "
       "picture BLOB, added DATE, seen TIMESTAMP, code VARCHAR(6));"
       "INSERT INTO items VALUES (1, 'Tea', '\xC3\x85land', 2.5, x'0102', '2024-01-31', "
       "'2024-01-31 13:45:00', '004');"
       "INSERT INTO items VALUES (2, '\xE8\x8C\xB6', NULL, 3, NULL, NULL, "
       "'2024-01-31T13:45:00+01:00', NULL);");
  sqlite3_close(db);
  Succeeds(folder, {"import", "shop.db", "shop.cds", "--table", "items"});
  EXPECT_EQ(Succeeds(folder, {"export", "shop.cds"}).out,
            "id:largeint,name:string(3),label:widestring(5),price:float,picture:blob,added:date,"
            "seen:string(25),code:string(6)\r\n"
            "1,Tea,\xC3\x85land,2.5,0102,2024-01-31,2024-01-31 13:45:00,004\r\n"
            "2,\xE8\x8C\xB6,,3,,,2024-01-31T13:45:00+01:00,\r\n");

  // Leaving out --table is a usage error, exit code 2. A table that is not there shows only once
  // the database is read, so that is a failure, exit code 1.
  const ToolResult noTable = RunTool(folder, {"import", "shop.db", "x.cds"});
  EXPECT_EQ(noTable.exitCode, 2);
  EXPECT_NE(noTable.err.find("--table"), std::string::npos) << noTable.err;
  const ToolResult missing = RunTool(folder, {"import", "shop.db", "x.cds", "--table", "nosuch"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no such table"), std::string::npos) << missing.err;
  EXPECT_FALSE(Exists(folder / "x.cds"));
}

}  // namespace
}  // namespace cdstool::testing
