/*
 * Shapes one finished set of timings three ways: aligned text, a JSON object and the content of a
 * chart. All three go over the sizes and series, leave SQLite out when it was not timed, and
 * reduce the cycles to min, median and max through SummaryOf, so they rest on the same summary. A
 * series' enum value indexes both its samples and its names. The result is only read here, so its
 * samples must be complete for each size before a call.
 */
#include "study/StudyReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/JsonText.h"
#include "timing/BenchSchema.h"

namespace cdstool {

namespace {

// This array and the three after it are indexed by StudySeries, so their order must follow the
// enum. Reordering one alone would put a series' figures under another's name.
constexpr const char* kKeys[kStudySeriesCount] = {"no index", "t1", "sqlite"};
// The program's button captions name its two commands.
constexpr const char* kCaptions[kStudySeriesCount] = {"沒加索引", "有加索引", ""};
constexpr const char* kTableNames[kStudySeriesCount] = {"沒加索引 (no index)", "有加索引 (t1)",
                                                        "SQLite"};
constexpr const char* kChartNames[kStudySeriesCount] = {
    "沒加索引: close, open", "有加索引: close, open ordered on t1",
    "SQLite: write in one transaction, read back ORDER BY t1"};

std::string Number(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Columns a terminal gives the UTF-8 text: two for each character of three
// or more bytes (the Chinese captions), one for the rest.
std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of the form 10xxxxxx continue a character and add nothing; the lead byte carries the
    // width. "沒加索引 (no index)" is 23 bytes but 19 columns: four characters of two, then eleven of
    // one.
    if ((byte & 0xC0) != 0x80) width += byte >= 0xE0 ? 2 : 1;
  }
  return width;
}

// Pads by columns because a printf width counts bytes, which would leave the rows with Chinese
// captions short. Text already at or over the width comes back uncut.
std::string PadRight(const std::string& text, std::size_t width) {
  const std::size_t shown = DisplayWidth(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

// Without SQLite its sample lists exist but stay empty, so callers ask this before they summarize
// a series.
bool Measured(const StudyResult& result, std::size_t series) {
  return series != static_cast<std::size_t>(StudySeries::kSqlite) || result.withSqlite;
}

PhaseSummary SummaryOf(const StudyResult& result, std::size_t series, std::size_t size) {
  return Summarize(result.samples[series][size]);
}

double NsPerRecord(double ms, std::int64_t records) {
  // A millisecond is 1e6 nanoseconds: 5 ms over 10000 records is 500 ns per record.
  return ms * 1e6 / static_cast<double>(records);
}

std::string FieldList(bool stringT1) {
  std::string out;
  for (const CsvColumn& column : BenchColumns(stringT1)) {
    if (!out.empty()) out += ',';
    out += column.utf8Name + ":" + ColumnTypeName(column.type, column.size);
  }
  return out;
}

}  // namespace

const char* StudySeriesKey(StudySeries series) { return kKeys[static_cast<std::size_t>(series)]; }

std::string StudySchema(const StudyResult& result) {
  return std::string("benchmark schema, t1 ") + (result.stringT1 ? "string(16)" : "integer");
}

std::string StudyTable(const StudyResult& result) {
  std::string out = "study: " + StudySchema(result) + "; " + std::to_string(result.cycles) +
                    " cycles of each, interleaved; " + std::to_string(result.cores) + " cores; " +
                    result.date + "\n";
  if (result.withSqlite) {
    out += result.sqliteVersion + " (" + result.sqliteSettings +
           "), each cycle: " + result.sqliteRan + "\n";
  }
  // The widest table name takes 19 columns, so 20 keeps the figures aligned. A longer name needs a
  // larger value here.
  constexpr std::size_t kNameWidth = 20;
  char line[192];
  std::snprintf(line, sizeof line, "%10s  %s %12s %12s %12s %11s", "records",
                PadRight("command", kNameWidth).c_str(), "min ms", "median ms", "max ms",
                "ns/record");
  out += line;
  out += result.withSqlite ? "  SQLite/this\n" : "\n";
  const auto sqlite = static_cast<std::size_t>(StudySeries::kSqlite);
  for (std::size_t size = 0; size < result.records.size(); ++size) {
    const std::int64_t records = result.records[size];
    // Worked out ahead of the inner loop because SQLite is the last series, while the rows before
    // it already need its median for their ratio.
    const double sqliteMedian = result.withSqlite ? SummaryOf(result, sqlite, size).median : 0;
    for (std::size_t series = 0; series < kStudySeriesCount; ++series) {
      if (!Measured(result, series)) continue;
      const PhaseSummary s = SummaryOf(result, series, size);
      std::snprintf(line, sizeof line, "%10lld  %s %12.3f %12.3f %12.3f %11.1f",
                    static_cast<long long>(records),
                    PadRight(kTableNames[series], kNameWidth).c_str(), s.min, s.median, s.max,
                    NsPerRecord(s.median, records));
      out += line;
      // The ratio is SQLite's median over this row's: 300 ms against 20 ms prints 15.00, and a
      // value under 1 means SQLite was faster. A median of zero gets a dash instead of a division.
      // Both forms fill the 13 columns of the heading, and SQLite's own row has no ratio.
      if (result.withSqlite && series != sqlite) {
        out += s.median > 0 ? Number("%13.2f", sqliteMedian / s.median) : "            -";
      }
      out += '\n';
    }
  }
  return out;
}

namespace {

// A figure to `digits` decimals, as the table prints it.
double Rounded(double value, int digits) {
  // With 3 digits, 1.23456 is scaled to 1234.56, rounded to 1235 and divided back to 1.235.
  const double scale = std::pow(10.0, digits);
  return std::round(value * scale) / scale;
}

Json SeriesJson(const StudyResult& result, std::size_t series) {
  Json out;
  out["name"] = kKeys[series];
  // SQLite's caption is the empty string, so its object has no "caption" key.
  if (*kCaptions[series]) out["caption"] = kCaptions[series];
  Json points = Json::array();
  for (std::size_t size = 0; size < result.records.size(); ++size) {
    const PhaseSummary s = SummaryOf(result, series, size);
    points.push_back({{"records", result.records[size]},
                      {"min_ms", Rounded(s.min, 3)},
                      {"median_ms", Rounded(s.median, 3)},
                      {"max_ms", Rounded(s.max, 3)},
                      {"ns_per_record", Rounded(NsPerRecord(s.median, result.records[size]), 1)}});
  }
  out["points"] = std::move(points);
  return out;
}

}  // namespace

std::string StudyJson(const StudyResult& result) {
  Json out;
  out["schema"] = StudySchema(result);
  out["fields"] = FieldList(result.stringT1);
  out["cycles"] = result.cycles;
  out["cores"] = result.cores;
  out["date"] = result.date;
  out["unit"] = "ms";
  if (result.withSqlite) {
    out["sqlite"] = {{"version", result.sqliteVersion},
                     {"settings", result.sqliteSettings},
                     {"ran", result.sqliteRan}};
  }
  Json series = Json::array();
  for (std::size_t s = 0; s < kStudySeriesCount; ++s) {
    if (Measured(result, s)) series.push_back(SeriesJson(result, s));
  }
  out["series"] = std::move(series);
  // Describes the chart that was asked for: the study command builds this text before it draws the
  // file.
  if (!result.plotFile.empty()) {
    Json plot;
    AddJsonName(plot, "file", result.plotFile);
    plot["width"] = chart::kChartWidth;
    plot["height"] = chart::kChartHeight;
    out["plot"] = std::move(plot);
  }
  return JsonLine(out);
}

chart::ChartContent StudyChartContent(const StudyResult& result) {
  chart::ChartContent content;
  content.title = "Reopening a dataset: " + StudySchema(result) + " · " +
                  std::to_string(result.cores) + " cores · " + result.date;
  content.xTitle = "records in the dataset (logarithmic scale); lines: median of " +
                   std::to_string(result.cycles) + " cycles, bands: min to max";
  content.yTitle = "milliseconds per command (logarithmic scale)";
  content.ratioTitle = "ratio (logarithmic scale)";
  for (std::size_t series = 0; series < kStudySeriesCount; ++series) {
    if (!Measured(result, series)) continue;
    chart::ChartLine line;
    line.name = kChartNames[series];
    // A series without a caption falls back to its table name, which gives "SQLite".
    line.shortName = *kCaptions[series] ? kCaptions[series] : kTableNames[series];
    for (std::size_t size = 0; size < result.records.size(); ++size) {
      const PhaseSummary s = SummaryOf(result, series, size);
      // A time below the clock's grain would leave the logarithmic axis.
      constexpr double kFloor = 1e-3;
      // The floor is applied to all three figures, so min, median and max keep their order:
      // 0.0004, 0.002 and 0.003 become 0.001, 0.002 and 0.003. Only the chart is raised this way;
      // the table and the JSON show the measured times.
      line.points.push_back({static_cast<double>(result.records[size]), std::max(s.min, kFloor),
                             std::max(s.median, kFloor), std::max(s.max, kFloor)});
    }
    content.lines.push_back(std::move(line));
  }
  return content;
}

}  // namespace cdstool
