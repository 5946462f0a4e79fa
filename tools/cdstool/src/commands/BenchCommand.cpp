// cdstool bench FILE [--cycles K] [--index FIELDS] [--json]

#include <array>
#include <chrono>
#include <cstdio>

#include "ToolError.h"
#include "commands/Command.h"
#include "core/Files.h"
#include "core/Paths.h"
#include "csv/DatasetCells.h"
#include "data/OpenPhases.h"
#include "data/TimedReopen.h"
#include "files/ScratchFolder.h"
#include "text/Progress.h"
#include "timing/BenchReport.h"

namespace cdstool {

namespace {

// Collects the open's phases as the open itself reports them.
class PhaseCollector : public data::OpenPhaseHook {
 public:
  PhaseCollector() { data::SetOpenPhaseHook(this); }
  ~PhaseCollector() override { data::SetOpenPhaseHook(nullptr); }
  PhaseCollector(const PhaseCollector&) = delete;
  PhaseCollector& operator=(const PhaseCollector&) = delete;

  void Phase(data::OpenPhase phase, std::chrono::steady_clock::duration spent) override {
    ms_[static_cast<std::size_t>(phase)] +=
        std::chrono::duration<double, std::milli>(spent).count();
  }
  void Reset() { ms_ = {}; }
  double Ms(data::OpenPhase phase) const { return ms_[static_cast<std::size_t>(phase)]; }

 private:
  std::array<double, 3> ms_{};
};

class BenchCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "bench",
        "Times the program's command on a copy of FILE: close (writing the data back), "
        "set the index field names, open; K times, printing min, median and max "
        "milliseconds per phase.");
    sub->add_option("FILE", file_, "The dataset file (only a copy is touched)")->required();
    sub->add_option("--cycles", cycles_, "How many commands to time")
        ->capture_default_str()
        ->check(CLI::Range(1, 1'000'000));
    sub->add_option("--index", index_,
                    "The index field names to order on, as in t1 or \"t1;name\" (default: none)");
    sub->add_flag("--json", json_, "Print the figures as one JSON object");
    return sub;
  }

  int Run() override {
    failureFile_.Set(file_, file_);
    core::String indexNames;
    if (!core::TryFromUtf8(index_, indexNames)) {
      throw UsageError("--index has a character that code page 950 cannot hold");
    }
    const BenchResult result = Measure(indexNames);
    const std::string text = json_ ? BenchJson(result) : BenchTable(result);
    std::fputs(text.c_str(), stdout);
    return 0;
  }

 private:
  BenchResult Measure(const core::String& indexNames) {
    ScratchFolder folder;
    // The copy keeps the form: a ".xml" name writes back the XML form.
    const std::string copyName = core::HasXmlExtension(file_) ? "bench.xml" : "bench.cds";
    const std::string copy = folder.PathOf(copyName);
    core::ReplaceFile(core::FromSystemPath(copy), core::ReadWholeFile(core::FromSystemPath(file_)));

    BenchResult result;
    result.file = file_;
    result.index = index_;
    result.cycles = static_cast<std::size_t>(cycles_);
    PhaseCollector phases;  // outlives the dataset, whose destructor saves
    const std::unique_ptr<data::TClientDataSet> owned = NewDataset(file_);
    data::TClientDataSet& dataSet = *owned;
    dataSet.SetFileName(core::FromSystemPath(copy));
    // A first, untimed open: it loads the engine library, which only the
    // first command of a run pays, and gives the first cycle data to write.
    dataSet.SetIndexFieldNames(indexNames);
    dataSet.Open();
    result.records = static_cast<std::size_t>(dataSet.RecordCount());

    Progress progress("bench", result.cycles);
    for (int cycle = 0; cycle < cycles_; ++cycle) {
      phases.Reset();  // the open reports its phases; the close reports none
      const data::ReopenTimes time = data::TimedReopen(dataSet, indexNames);
      Add(result, BenchPhase::kWriteBack, time.closeMs);
      Add(result, BenchPhase::kRead, phases.Ms(data::OpenPhase::kRead));
      Add(result, BenchPhase::kLoad, phases.Ms(data::OpenPhase::kLoad));
      Add(result, BenchPhase::kOrdering, phases.Ms(data::OpenPhase::kOrdering));
      Add(result, BenchPhase::kAll, time.allMs);
      progress.Update(static_cast<std::size_t>(cycle + 1));
    }
    dataSet.Close();  // here rather than in the destructor, so a failure is reported
    return result;
  }

  static void Add(BenchResult& result, BenchPhase phase, double ms) {
    result.samples[static_cast<std::size_t>(phase)].push_back(ms);
  }

  std::string file_;
  int cycles_ = 10;
  std::string index_;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeBenchCommand() { return std::make_unique<BenchCommand>(); }

}  // namespace cdstool
