// cdstool study [--records LIST] [--cycles K] [--t1 integer|string]
//               [--against-sqlite] [--json] [--plot FILE]

#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "../study/RecordCounts.h"
#include "../study/SqliteJob.h"
#include "../study/StudyRecords.h"
#include "../study/StudyReport.h"
#include "ToolError.h"
#include "chart/StudyChart.h"
#include "commands/Command.h"
#include "core/Files.h"
#include "core/Paths.h"
#include "csv/DatasetCells.h"
#include "data/TimedReopen.h"
#include "files/FileReasons.h"
#include "files/ScratchFolder.h"
#include "text/Progress.h"
#include "timing/BenchSchema.h"

namespace cdstool {

namespace {

constexpr const char* kDatasetName = "study.cds";
constexpr const char* kDatabaseName = "study.db";

// Fails now, before any timing, when the chart could not be written later:
// the file is written beside its target and renamed over it, so the folder
// must be writable, and a target already there must be a writable regular
// file.
void CheckPlotTarget(const std::string& path) {
  const auto fail = [&](const std::string& why) {
    throw ToolError("--plot: cannot write " + path + ": " + why);
  };
  const core::SaveRefusal refusal = core::WhyNoSaveAt(path, /*folderToo=*/true);
  if (refusal.kind == core::SaveRefusal::kNone) return;
  if (refusal.kind == core::SaveRefusal::kReadOnly) fail("it is read-only");
  if (refusal.kind == core::SaveRefusal::kSystem) fail(std::strerror(refusal.error));
  fail("it is not a regular file");
}

std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

class StudyCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "study",
        "Times the program's two commands (沒加索引: close, open; 有加索引: close, open "
        "ordered on t1) on generated datasets of several sizes, optionally beside SQLite, "
        "and prints a table, JSON or a chart.");
    sub->add_option("--records", records_,
                    "Record counts, separated by commas (1e6 and 2.5e5 are taken)")
        ->capture_default_str();
    sub->add_option("--cycles", cycles_, "How many times each command is timed per size")
        ->capture_default_str()
        ->check(CLI::Range(1, 1'000'000));
    sub->add_option("--t1", t1_, "The type of t1: integer, or string (16 letters and digits)")
        ->capture_default_str()
        ->check(CLI::IsMember({"integer", "string"}));
    sub->add_flag("--against-sqlite", withSqlite_,
                  "Also time SQLite writing the same records to a file and reading them back "
                  "ORDER BY t1");
    sub->add_flag("--json", json_, "Print the figures as one JSON object");
    sub->add_option("--plot", plot_, "Draw the chart to FILE (.png or .svg)");
    return sub;
  }

  int Run() override {
    const std::vector<std::int64_t> counts = ParseRecordCounts(records_);
    chart::ChartFormat format = chart::ChartFormat::kPng;
    if (!plot_.empty()) {
      if (!chart::ChartFormatOf(plot_, format)) {
        throw UsageError("--plot: " + plot_ + " must end in .png or .svg");
      }
      CheckPlotTarget(plot_);
    }

    StudyResult result;
    result.stringT1 = t1_ == "string";
    result.cycles = static_cast<std::size_t>(cycles_);
    result.cores = std::thread::hardware_concurrency();
    result.date = LocalDate();
    result.withSqlite = withSqlite_;
    result.plotFile = plot_;
    result.records = counts;
    for (auto& series : result.samples) series.resize(counts.size());
    Measure(result);

    const std::string text = json_ ? StudyJson(result) : StudyTable(result);
    if (!plot_.empty()) {
      try {
        const std::string bytes = chart::DrawChart(StudyChartContent(result), format);
        core::ReplaceFile(core::FromSystemPath(plot_),
                          reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      } catch (const chart::ChartError& e) {
        std::fputs(text.c_str(), stdout);  // the figures are not lost with the chart
        throw ToolError(std::string("--plot: ") + e.what());
      } catch (...) {
        std::fputs(text.c_str(), stdout);
        throw;
      }
    }
    std::fputs(text.c_str(), stdout);
    return 0;
  }

 private:
  // The study's progress line: records made or handled, of all it will
  // make and handle.
  struct Tracker {
    Progress progress;
    std::size_t done = 0;
    void Step(std::int64_t count, const std::string& what) {
      progress.SetLabel("study " + std::to_string(count) + " records: " + what);
      progress.Update(done);
    }
  };

  static std::size_t TotalWork(const StudyResult& result) {
    const std::size_t commands = result.withSqlite ? 3 : 2;
    std::size_t total = 0;
    for (const std::int64_t count : result.records) {
      total += static_cast<std::size_t>(count) * (2 + result.cycles * commands);
    }
    return total;
  }

  void Measure(StudyResult& result) {
    // The folder registers itself with the tool's signal clean-up, so
    // Ctrl+C, SIGTERM and SIGHUP remove it too.
    ScratchFolder folder;
    Tracker tracker{Progress("study", TotalWork(result))};
    for (std::size_t size = 0; size < result.records.size(); ++size) {
      MeasureSize(result, size, folder, tracker);
    }
  }

  // Makes the records of one size, writes them as a dataset and times each
  // command on it, cycle after cycle.
  static void MeasureSize(StudyResult& result, std::size_t size, ScratchFolder& folder,
                          Tracker& tracker) {
    const std::int64_t count = result.records[size];
    const auto n = static_cast<std::size_t>(count);
    const std::string datasetPath = folder.PathOf(kDatasetName);
    tracker.Step(count, "making the records");
    const auto making = [&tracker](std::size_t made) {
      tracker.progress.Update(tracker.done + made);
    };
    const StudyRecords records(n, result.stringT1, kDefaultSeed, making);
    tracker.done += n;
    tracker.Step(count, "writing the dataset");
    WriteStudyDataset(records, datasetPath, making);
    tracker.done += n;

    SqliteJob sqlite(records, folder.PathOf(kDatabaseName));
    const std::unique_ptr<data::TClientDataSet> dataSet = NewDataset(kDatasetName);
    dataSet->SetFileName(core::FromSystemPath(datasetPath));
    // A first, untimed open: it loads the engine library, which only the
    // program's first command pays, and gives the first close its data.
    dataSet->Open();
    for (std::size_t cycle = 1; cycle <= result.cycles; ++cycle) {
      TimeCycle(result, size, cycle, *dataSet, sqlite, tracker);
    }
    dataSet->Close();  // here rather than in the destructor, so a failure is reported
    if (result.withSqlite) {
      result.sqliteVersion = SqliteJob::Version();
      result.sqliteSettings = sqlite.Settings();
      result.sqliteRan = SqliteJob::Description(result.stringT1);
    }
    // The next size needs the room.
    RemoveFile(datasetPath);
    RemoveFile(folder.PathOf(kDatabaseName));
  }

  static void TimeCycle(StudyResult& result, std::size_t size, std::size_t cycle,
                        data::TClientDataSet& dataSet, SqliteJob& sqlite, Tracker& tracker) {
    const std::int64_t count = result.records[size];
    const auto n = static_cast<std::size_t>(count);
    const std::string of =
        ", cycle " + std::to_string(cycle) + " of " + std::to_string(result.cycles);
    tracker.Step(count, std::string("沒加索引") + of);
    Add(result, StudySeries::kNoIndex, size, data::TimedReopen(dataSet, core::String()).allMs);
    tracker.done += n;
    tracker.Step(count, std::string("有加索引") + of);
    Add(result, StudySeries::kT1, size, data::TimedReopen(dataSet, core::String("t1")).allMs);
    tracker.done += n;
    if (result.withSqlite) {
      tracker.Step(count, "SQLite" + of);
      Add(result, StudySeries::kSqlite, size, sqlite.Run());
      tracker.done += n;
    }
  }

  static void Add(StudyResult& result, StudySeries series, std::size_t size, double ms) {
    result.samples[static_cast<std::size_t>(series)][size].push_back(ms);
  }

  std::string records_ = "10000,100000,1000000";
  int cycles_ = 5;
  std::string t1_ = "integer";
  bool withSqlite_ = false;
  bool json_ = false;
  std::string plot_;
};

}  // namespace

std::unique_ptr<Command> MakeStudyCommand() { return std::make_unique<StudyCommand>(); }

}  // namespace cdstool
