#pragma once
// The figures of a study and their three forms: a table for people, one
// JSON object for scripts, and the chart's description.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/StudyChart.h"
#include "timing/BenchReport.h"

namespace cdstool {

// The timed series, in the order they run within a cycle.
enum class StudySeries { kNoIndex, kT1, kSqlite };
inline constexpr std::size_t kStudySeriesCount = 3;

// "no index", "t1", "sqlite": the JSON names.
const char* StudySeriesKey(StudySeries series);

struct StudyResult {
  bool stringT1 = false;
  std::size_t cycles = 0;
  unsigned cores = 0;
  std::string date;  // YYYY-MM-DD, the machine's local date
  bool withSqlite = false;
  std::string sqliteVersion;          // "SQLite 3.40.1"
  std::string sqliteSettings;         // as SqliteJob::Settings
  std::string sqliteRan;              // as SqliteJob::Description
  std::string plotFile;               // UTF-8; empty without --plot
  std::vector<std::int64_t> records;  // ascending
  // Milliseconds of each cycle: samples[series][size index][cycle].
  std::array<std::vector<std::vector<double>>, kStudySeriesCount> samples;
};

// The schema's one-line description: "benchmark schema, t1 integer".
std::string StudySchema(const StudyResult& result);

std::string StudyTable(const StudyResult& result);
// {"schema":..., "cycles":K, "series":[{"name":"no index", "points":[{"records":N,
//  "min_ms":..., "median_ms":..., "max_ms":..., "ns_per_record":...}]}, ...], ...}
std::string StudyJson(const StudyResult& result);
chart::ChartContent StudyChartContent(const StudyResult& result);

}  // namespace cdstool
