// The study's table and JSON from known figures: the medians, the
// nanoseconds per record, SQLite's ratio the right way up, and columns
// that line up on a terminal beside the Chinese captions.

#include <gtest/gtest.h>

#include "study/StudyReport.h"

namespace cdstool {
namespace {

// The samples are the same for both values of withSqlite, SQLite's included, so a report that
// leaves SQLite out must go by the flag and not by finding no samples.
StudyResult Figures(bool withSqlite) {
  StudyResult result;
  result.cycles = 3;
  result.cores = 4;
  result.date = "2026-01-02";
  result.withSqlite = withSqlite;
  result.sqliteVersion = "SQLite 3.40.1";
  result.sqliteSettings = "journal_mode delete, synchronous FULL";
  result.sqliteRan = "the job";
  result.records = {1000, 2000000};
  // [series][size][cycle]; medians 2, 4, 10 at the first size.
  result.samples[0] = {{3, 2, 1}, {500, 400, 600}};
  result.samples[1] = {{4, 5, 3}, {800, 800, 800}};
  // At the second size neither the middle entry as listed (1000) nor the mean (2333.3) is the
  // median the table expects, 2000, so the samples must be ordered first.
  result.samples[2] = {{10, 9, 12}, {2000, 1000, 4000}};
  return result;
}

TEST(StudyReportTest, TableGivesMediansRatesAndSqliteOverOurs) {
  const std::string table = StudyTable(Figures(true));
  // The rate is the median in ms times 1e6 over the records: 2 ms over 1000 gives 2000.0, 500 ms
  // over 2000000 gives 250.0. The last column divides SQLite's median by the row's own, 10 / 4 =
  // 2.50, and SQLite's rows end before it without trailing blanks. The padding counts a Chinese
  // character as two columns, though it takes three bytes in UTF-8.
  EXPECT_EQ(table,
            "study: benchmark schema, t1 integer; 3 cycles of each, interleaved; 4 cores; "
            "2026-01-02\n"
            "SQLite 3.40.1 (journal_mode delete, synchronous FULL), each cycle: the job\n"
            "   records  command                    min ms    median ms       max ms   "
            "ns/record  SQLite/this\n"
            "      1000  沒加索引 (no index)         1.000        2.000        3.000      "
            "2000.0         5.00\n"
            "      1000  有加索引 (t1)               3.000        4.000        5.000      "
            "4000.0         2.50\n"
            "      1000  SQLite                      9.000       10.000       12.000     "
            "10000.0\n"
            "   2000000  沒加索引 (no index)       400.000      500.000      600.000       "
            "250.0         4.00\n"
            "   2000000  有加索引 (t1)             800.000      800.000      800.000       "
            "400.0         2.50\n"
            "   2000000  SQLite                   1000.000     2000.000     4000.000      "
            "1000.0\n");
}

TEST(StudyReportTest, WithoutSqliteNeitherItsRowsNorItsColumn) {
  const std::string table = StudyTable(Figures(false));
  EXPECT_EQ(table.find("SQLite"), std::string::npos) << table;
  const std::string json = StudyJson(Figures(false));
  // The search is case-sensitive, and the JSON spells SQLite's key and series name in lower case.
  EXPECT_EQ(json.find("sqlite"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"name\":\"t1\",\"caption\":\"有加索引\",\"points\":[{\"records\":1000,"
                      "\"min_ms\":3.0,\"median_ms\":4.0,\"max_ms\":5.0,"
                      "\"ns_per_record\":4000.0},"),
            std::string::npos)
      << json;
  EXPECT_EQ(json.find("\"plot\""), std::string::npos) << json;
}

}  // namespace
}  // namespace cdstool
