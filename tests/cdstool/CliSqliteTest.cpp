// SQLite tables as real databases hold them, through the real tool: columns
// whose values overrule their declared types, values that must come in
// exactly or be refused, views and SQLite's own tables, --schema and
// --print-schema for a table, an existing table replaced only on request,
// -0 and long strings through a round trip, and signals during an export.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ToolRunner.h"

namespace cdstool::testing {
namespace {

// Runs `sql` on the database at `path`, created when missing.
void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// The rows of `sql` on the database at `path`, each value as
// "typeof:quote(value)" and the values of a row joined by "|".
std::vector<std::string> Rows(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << path;
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db);
  }
  while (statement && sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = sqlite3_column_text(statement, i);
      row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// The CSV body of a dataset: its records after the header, as export writes them.
std::string Records(const ScratchFolder& folder, const std::string& dataset) {
  const std::string csv = Succeeds(folder, {"export", dataset}).out;
  return csv.substr(csv.find('\n') + 1);
}

std::string Header(const ScratchFolder& folder, const std::string& dataset) {
  const std::string csv = Succeeds(folder, {"export", dataset}).out;
  return csv.substr(0, csv.find("\r\n"));
}

// A table as proj.db has them: codes declared INTEGER_OR_TEXT (integer
// affinity by SQLite's name rule) holding integers and texts.
TEST(CliSqliteTest, ColumnsTakeTheTypeTheirValuesHold) {
  ScratchFolder folder;
  Sql(folder / "proj.db",
      "CREATE TABLE ellipsoid (auth_name TEXT NOT NULL, code INTEGER_OR_TEXT NOT NULL, "
      "semi_major_axis FLOAT, uom_code INTEGER_OR_TEXT, dimension SMALLINT, deprecated BOOLEAN);"
      "INSERT INTO ellipsoid VALUES ('EPSG', 7030, 6378137.0, 9001, 3, 0);"
      "INSERT INTO ellipsoid VALUES ('PROJ', 'EARTH', 6371008.8, 9001, 2, 1);");
  const ToolResult run =
      Succeeds(folder, {"import", "proj.db", "ellipsoid.cds", "--table", "ellipsoid"});
  EXPECT_EQ(run.err,
            "cdstool: proj.db: table ellipsoid, column 2 (code): declared INTEGER_OR_TEXT, taken "
            "as string(5) for the values it holds\n");
  EXPECT_EQ(Header(folder, "ellipsoid.cds"),
            "auth_name:string(4),code:string(5),semi_major_axis:float,uom_code:largeint,"
            "dimension:smallint,deprecated:boolean");
  EXPECT_EQ(Records(folder, "ellipsoid.cds"),
            "EPSG,7030,6378137,9001,3,false\r\nPROJ,EARTH,6371008.8,9001,2,true\r\n");

  // --print-schema tells the same without OUT, and its text is a --schema.
  const ToolResult schema =
      Succeeds(folder, {"import", "proj.db", "--table", "ellipsoid", "--print-schema"});
  EXPECT_EQ(schema.out,
            "auth_name:string(4),code:string(5),semi_major_axis:float,uom_code:largeint,"
            "dimension:smallint,deprecated:boolean\n");
  Succeeds(folder, {"import", "proj.db", "again.cds", "--table", "ellipsoid", "--schema",
                    schema.out.substr(0, schema.out.size() - 1)});
  EXPECT_EQ(ReadFile(folder / "again.cds"), ReadFile(folder / "ellipsoid.cds"));
}

struct ExactCase {
  const char* name;
  const char* declared;
  const char* values;  // SQL literals, one row each, separated by ";"
  const char* header;  // the field the column becomes
  const char* records;
};

void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }

class CliSqliteExactTest : public ::testing::TestWithParam<ExactCase> {};

// Each value comes in as it is in the database, whatever the column is
// declared as: never rounded, never turned into other bytes.
TEST_P(CliSqliteExactTest, ValuesComeInExactly) {
  const ExactCase& c = GetParam();
  ScratchFolder folder;
  std::string sql = std::string("CREATE TABLE t (v ") + c.declared + ");";
  std::string values = c.values;
  for (std::size_t start = 0; start <= values.size();) {
    const std::size_t end = std::min(values.find(';', start), values.size());
    sql += "INSERT INTO t VALUES (" + values.substr(start, end - start) + ");";
    start = end + 1;
  }
  Sql(folder / "in.db", sql);
  Succeeds(folder, {"import", "in.db", "t.cds", "--table", "t"});
  EXPECT_EQ(Header(folder, "t.cds"), c.header);
  EXPECT_EQ(Records(folder, "t.cds"), c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CliSqliteExactTest,
    ::testing::Values(ExactCase{"NumericBeyondFloat", "NUMERIC",
                                "9007199254740993;9223372036854775807", "v:largeint",
                                "9007199254740993\r\n9223372036854775807\r\n"},
                      ExactCase{"DecimalBeyondFloatBesideReal", "DECIMAL(20,2)",
                                "9007199254740993;0.5", "v:string(24)",
                                "9007199254740993\r\n0.5\r\n"},
                      ExactCase{"RealInUntypedColumn", "", "0.30000000000000004;1e300", "v:float",
                                "0.30000000000000004\r\n1e+300\r\n"},
                      ExactCase{"RealBesideTextInUntypedColumn", "", "0.30000000000000004;'x';3.0",
                                "v:string(24)", "0.30000000000000004\r\nx\r\n3.0\r\n"},
                      ExactCase{"NumbersInBlobColumn", "BLOB", "5;-7", "v:largeint", "5\r\n-7\r\n"},
                      ExactCase{"RealsInBlobColumn", "BLOB", "2.5;1", "v:float", "2.5\r\n1\r\n"},
                      ExactCase{"TextInDateColumn", "DATE", "'2024-01-31';'next week'",
                                "v:string(10)", "2024-01-31\r\nnext week\r\n"}),
    [](const ::testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

TEST(CliSqliteTest, ValuesNoFieldHoldsAreRefusedNamingTheRow) {
  ScratchFolder folder;
  Sql(folder / "in.db",
      "CREATE TABLE pictures (id INTEGER, picture BLOB);"
      "INSERT INTO pictures VALUES (1, x'0102');"
      "INSERT INTO pictures VALUES (2, 17);"
      "CREATE TABLE codes (code INTEGER);"
      "INSERT INTO codes VALUES (9007199254740993);"
      "INSERT INTO codes VALUES ('EARTH');");
  const ToolResult mixed = RunTool(folder, {"import", "in.db", "x.cds", "--table", "pictures"});
  EXPECT_EQ(mixed.exitCode, 1);
  EXPECT_EQ(mixed.err,
            "cdstool: in.db: table pictures, row 2, column 2 (picture): a number or text after "
            "blobs (row 1): no field type holds both\n");
  EXPECT_FALSE(Exists(folder / "x.cds"));

  // A declared --schema is held to its types: no value is rounded into it.
  const ToolResult rounded =
      RunTool(folder, {"import", "in.db", "x.cds", "--table", "codes", "--schema", "code:float"});
  EXPECT_EQ(rounded.exitCode, 1);
  EXPECT_EQ(rounded.err,
            "cdstool: in.db: table codes, row 1, column 1 (code): the integer 9007199254740993 "
            "has no exact float value\n");
  const ToolResult count = RunTool(
      folder, {"import", "in.db", "x.cds", "--table", "codes", "--schema", "code:float,b:float"});
  EXPECT_EQ(count.exitCode, 1);
  EXPECT_EQ(count.err, "cdstool: in.db: table codes has 1 column, --schema 2 fields\n");
  const ToolResult tooLong = RunTool(
      folder, {"import", "in.db", "x.cds", "--table", "codes", "--schema", "code:string(4)"});
  EXPECT_EQ(tooLong.exitCode, 1);
  EXPECT_NE(tooLong.err.find("row 1, column 1 (code): the text is 16 bytes"), std::string::npos)
      << tooLong.err;
  EXPECT_FALSE(Exists(folder / "x.cds"));
  // A schema that holds them renames the field too.
  Succeeds(folder, {"import", "in.db", "x.cds", "--table", "codes", "--schema", "c:string(16)"});
  EXPECT_EQ(Header(folder, "x.cds"), "c:string(16)");
  EXPECT_EQ(Records(folder, "x.cds"), "9007199254740993\r\nEARTH\r\n");
}

// Views read as tables do; SQLite's own tables (sqlite_stat1 after ANALYZE)
// are read too but never written, and lists of tables leave them out.
TEST(CliSqliteTest, ADatabaseWithoutTableListsItsTables) {
  ScratchFolder folder;
  Sql(folder / "two.db", "CREATE TABLE b (x); CREATE TABLE a (y); CREATE VIEW v AS SELECT 1;");
  const ToolResult listed = RunTool(folder, {"import", "two.db", "x.cds"});
  EXPECT_EQ(listed.exitCode, 2);
  EXPECT_NE(listed.err.find("two.db is a SQLite database: --table names the table (its tables "
                            "and views: a, b, v)"),
            std::string::npos)
      << listed.err;
}

TEST(CliSqliteTest, ViewsAndSqlitesOwnTables) {
  ScratchFolder folder;
  Sql(folder / "in.db",
      "CREATE TABLE crs (code INTEGER_OR_TEXT, name TEXT);"
      "CREATE INDEX crs_name ON crs (name);"
      "INSERT INTO crs VALUES (4326, 'WGS 84'), ('IGNF', 'Lambert');"
      "CREATE VIEW crs_view AS SELECT code, upper(name) AS name, 1 AS one FROM crs;"
      "ANALYZE;");
  Succeeds(folder, {"import", "in.db", "view.cds", "--table", "crs_view"});
  EXPECT_EQ(Header(folder, "view.cds"), "code:string(4),name:string(7),one:largeint");
  EXPECT_EQ(Records(folder, "view.cds"), "4326,WGS 84,1\r\nIGNF,LAMBERT,1\r\n");

  Ok(folder, {"import", "in.db", "sqlite_stat1.cds", "--table", "sqlite_stat1"});
  const ToolResult skipped = Succeeds(folder, {"export", "sqlite_stat1.cds", "--sqlite", "out.db"});
  EXPECT_EQ(skipped.err,
            "cdstool: out.db: table sqlite_stat1 skipped: names beginning with sqlite_ are "
            "SQLite's own\n");
  EXPECT_FALSE(Exists(folder / "out.db"));
  const ToolResult named =
      Succeeds(folder, {"export", "view.cds", "--sqlite", "in.db", "--table", "SQLITE_x"});
  EXPECT_NE(named.err.find("table SQLITE_x skipped"), std::string::npos) << named.err;

  const ToolResult missing = RunTool(folder, {"import", "in.db", "x.cds", "--table", "nosuch"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err,
            "cdstool: in.db: cannot read the table: no such table: nosuch (its tables and "
            "views: crs, crs_view)\n");
}

TEST(CliSqliteTest, AnExistingTableIsReplacedOnlyWithForce) {
  ScratchFolder folder;
  WriteFile(folder / "a.csv", "n:integer\r\n1\r\n2\r\n");
  Succeeds(folder, {"import", "a.csv", "a.cds"});
  Sql(folder / "out.db",
      "CREATE TABLE a (old TEXT); INSERT INTO a VALUES ('kept');"
      "CREATE VIEW v AS SELECT * FROM a;");
  const ToolResult refused = RunTool(folder, {"export", "a.cds", "--sqlite", "out.db"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "cdstool: out.db: table a already exists (--force replaces it)\n");
  EXPECT_EQ(Rows(folder / "out.db", "SELECT * FROM a"), std::vector<std::string>{"kept"});

  const ToolResult view =
      RunTool(folder, {"export", "a.cds", "--sqlite", "out.db", "--table", "V", "--force"});
  EXPECT_EQ(view.exitCode, 1);
  EXPECT_EQ(view.err, "cdstool: out.db: V is the name of a view, not of a table\n");

  Ok(folder, {"export", "a.cds", "--sqlite", "out.db", "--force"});
  EXPECT_EQ(Rows(folder / "out.db", "SELECT n FROM a"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Rows(folder / "out.db", "SELECT count(*) FROM v"), std::vector<std::string>{"2"});
}

// The empty name is refused by both directions alike.
TEST(CliSqliteTest, TheEmptyTableNameIsRefusedBothWays) {
  ScratchFolder folder;
  WriteFile(folder / "a.csv", "n:integer\r\n1\r\n");
  Succeeds(folder, {"import", "a.csv", "a.cds"});
  const ToolResult out = RunTool(folder, {"export", "a.cds", "--sqlite", "out.db", "--table", ""});
  EXPECT_EQ(out.exitCode, 2);
  EXPECT_NE(out.err.find("--table needs a name"), std::string::npos) << out.err;
  EXPECT_FALSE(Exists(folder / "out.db"));
  Sql(folder / "in.db", "CREATE TABLE \"\" (n INTEGER); INSERT INTO \"\" VALUES (1);");
  const ToolResult in = RunTool(folder, {"import", "in.db", "x.cds", "--table", ""});
  EXPECT_EQ(in.exitCode, 2);
  EXPECT_NE(in.err.find("--table needs a name"), std::string::npos) << in.err;
}

// In a string field (the survey alone would make the column a wide
// string), a character code page 950 lacks is refused, naming the row,
// unless --lossy, which stores "?" and says how many values it changed, as
// a CSV import does.
TEST(CliSqliteTest, LossyImportSaysHowManyValuesItChanged) {
  ScratchFolder folder;
  Sql(folder / "in.db",
      "CREATE TABLE t (s VARCHAR(8)); INSERT INTO t VALUES ('ok'), ('\xF0\x9F\x98\x80');");
  const ToolResult strict =
      RunTool(folder, {"import", "in.db", "x.cds", "--table", "t", "--schema", "s:string(8)"});
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_NE(strict.err.find("row 2"), std::string::npos) << strict.err;
  EXPECT_FALSE(Exists(folder / "x.cds"));
  const ToolResult lossy = Succeeds(
      folder, {"import", "in.db", "x.cds", "--table", "t", "--schema", "s:string(8)", "--lossy"});
  EXPECT_NE(lossy.err.find("in.db: 1 value changed by --lossy"), std::string::npos) << lossy.err;
  EXPECT_EQ(Succeeds(folder, {"export", "x.cds", "--header", "plain"}).out, "s\r\nok\r\n?\r\n");
}

// -0 survives in float and currency fields (a REAL column would store the
// integer 0), and a string longer than 32767 bytes stays a string.
// As GeoPackages and QGIS's databases hold them: date-time texts that
// export would spell otherwise, and integers beside reals in NUMERIC
// columns. Each value comes back with its text and its storage class.
TEST(CliSqliteTest, RoundTripKeepsDateTimeTextsAndIntegersBesideReals) {
  ScratchFolder folder;
  Sql(folder / "geo.gpkg",
      "CREATE TABLE contents (table_name TEXT, last_change DATETIME, stamp DATETIME, "
      "p1 NUMERIC, p2 DECIMAL(10,4), plain);"
      "INSERT INTO contents VALUES ('a', '2016-09-28T14:57:13.000Z', '2016-09-28T14:57:13', "
      "-168, 0.5, 7);"
      "INSERT INTO contents VALUES ('b', '2016-09-28T15:00:00.000Z', '2024-01-31T00:00:00', "
      "-0.25, 12, 1.25);"
      "INSERT INTO contents VALUES ('c', NULL, NULL, NULL, 9007199254740992, NULL);");
  const std::string values =
      "SELECT typeof(last_change) || ':' || quote(last_change), typeof(stamp) || ':' || "
      "quote(stamp), typeof(p1) || ':' || quote(p1), typeof(p2) || ':' || quote(p2), "
      "typeof(plain) || ':' || quote(plain) FROM contents ORDER BY table_name";
  const ToolResult imported =
      Succeeds(folder, {"import", "geo.gpkg", "geo.cds", "--table", "contents"});
  // The texts a date-time field would write otherwise are kept as texts, and said so.
  EXPECT_NE(imported.err.find("column 2 (last_change): declared DATETIME, taken as string(24)"),
            std::string::npos)
      << imported.err;
  EXPECT_EQ(Header(folder, "geo.cds"),
            "table_name:string(1),last_change:string(24),stamp:datetime(T),p1:float,p2:float,"
            "plain:float");
  Ok(folder, {"export", "geo.cds", "--sqlite", "back.gpkg", "--table", "contents"});
  EXPECT_EQ(Rows(folder / "back.gpkg", values), Rows(folder / "geo.gpkg", values));
  // And again from our own table.
  Ok(folder, {"import", "back.gpkg", "again.cds", "--table", "contents"});
  Ok(folder, {"export", "again.cds", "--sqlite", "again.gpkg", "--table", "contents"});
  EXPECT_EQ(Rows(folder / "again.gpkg", values), Rows(folder / "geo.gpkg", values));
}

TEST(CliSqliteTest, RoundTripKeepsMinusZeroAndLongStrings) {
  ScratchFolder folder;
  WriteFile(folder / "z.csv", "f:float,c:currency,g:float\r\n-0,-0,1.5\r\n0,2.5,-0.25\r\n,,\r\n");
  Succeeds(folder, {"import", "z.csv", "z.cds"});
  Ok(folder, {"export", "z.cds", "--sqlite", "z.db"});
  // Only the columns that hold a -0 need SQLite to keep values as bound.
  EXPECT_EQ(Rows(folder / "z.db", "SELECT type FROM pragma_table_info('z')"),
            (std::vector<std::string>{"REAL BLOB", "CURRENCY BLOB", "REAL"}));
  Ok(folder, {"import", "z.db", "back.cds", "--table", "z"});
  EXPECT_EQ(Records(folder, "back.cds"), "-0,-0,1.5\r\n0,2.5,-0.25\r\n,,\r\n");
  EXPECT_EQ(ReadFile(folder / "back.cds"), ReadFile(folder / "z.cds"));

  const std::string text(40000, 'x');
  Sql(folder / "long.db",
      "CREATE TABLE long (s VARCHAR(40000), n NVARCHAR(20000));"
      "INSERT INTO long VALUES ('" +
          text + "', 'abc');");
  Ok(folder, {"import", "long.db", "long.cds", "--table", "long"});
  EXPECT_EQ(Header(folder, "long.cds"), "s:string(40000),n:widestring(20000)");
  Ok(folder, {"export", "long.cds", "--sqlite", "back.db"});
  EXPECT_EQ(Rows(folder / "back.db", "SELECT type FROM pragma_table_info('long')"),
            (std::vector<std::string>{"VARCHAR(40000)", "NVARCHAR(20000)"}));
  Ok(folder, {"import", "back.db", "back-long.cds", "--table", "long"});
  EXPECT_EQ(ReadFile(folder / "back-long.cds"), ReadFile(folder / "long.cds"));
}

struct SignalCase {
  const char* name;
  int signal;
  int exitCode;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// True once a file whose name starts with `prefix` is in `folder`; false
// when the tool ended first (a guard against hanging, not a measure).
bool AwaitFile(const std::string& folder, const std::string& prefix, pid_t pid) {
  for (int i = 0; i < 60000; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().starts_with(prefix)) return true;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class CliSqliteSignalTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunTool(folder_, {"generate", "big.cds", "--records", "200000"}).exitCode, 0);
    std::filesystem::create_directory(folder_ / "db");
  }
  // Starts the export, signals it once `prefix` appears in db/, and checks
  // how it ended.
  void StopExport(const std::string& prefix) {
    const pid_t pid = StartTool(folder_, {"export", "big.cds", "--sqlite", "db/out.db"}, {});
    const bool seen = AwaitFile(folder_ / "db", prefix, pid);
    ASSERT_TRUE(seen) << "the export ended before it wrote anything: "
                      << ReadFile(folder_ / ".tool-stderr");
    kill(pid, GetParam().signal);
    const int status = WaitTool(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), GetParam().exitCode) << ReadFile(folder_ / ".tool-stderr");
  }
  ScratchFolder folder_;
};

// A new database appears whole or not at all: signalled once anything of it
// is in the folder, the tool leaves nothing there.
TEST_P(CliSqliteSignalTest, NewDatabaseIsGone) {
  StopExport("");
  EXPECT_EQ(Names(folder_ / "db"), std::vector<std::string>{});
}

// An existing database is as it was, with no journal beside it.
TEST_P(CliSqliteSignalTest, ExistingDatabaseIsAsItWas) {
  Sql(folder_ / "db/out.db", "CREATE TABLE other (n INTEGER); INSERT INTO other VALUES (7);");
  const std::string before = ReadFile(folder_ / "db/out.db");
  StopExport("out.db-journal");
  EXPECT_EQ(Names(folder_ / "db"), std::vector<std::string>{"out.db"});
  EXPECT_EQ(ReadFile(folder_ / "db/out.db"), before);
  EXPECT_EQ(Rows(folder_ / "db/out.db", "SELECT name FROM sqlite_schema"),
            std::vector<std::string>{"other"});
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSqliteSignalTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, 130},
                                           SignalCase{"Terminate", SIGTERM, 143},
                                           SignalCase{"HangUp", SIGHUP, 129}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace cdstool::testing
