// cdstool generate OUT [--records N] [--seed S] [--t1 integer|string] [--force]

#include "commands/Command.h"
#include "csv/DatasetCells.h"
#include "files/OutputFile.h"
#include "text/Progress.h"
#include "timing/BenchSchema.h"

namespace cdstool {

namespace {

// Fills a new dataset with generated records and saves it to OUT. Run checks OUT, creates the
// dataset from the benchmark columns, then draws one row at a time from the generator and appends
// it. The records stay in memory until the single save at the end, so a failure in the loop comes
// before OUT is saved.
class GenerateCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "generate",
        "Writes a dataset of the benchmark schema (t1, name, amount, qty, created, "
        "note, flag) filled from a seeded generator.");
    sub->add_option(
           "OUT", out_,
           "The dataset file to write (\".xml\" gives the XML form; - writes standard output)")
        ->required();
    // The range admits 0, which gives a dataset with fields and no records, and keeps out negative
    // counts, which the casts to std::size_t below would turn into huge ones.
    sub->add_option("--records", records_, "How many records")
        ->capture_default_str()
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{100'000'000}));
    sub->add_option("--seed", seed_, "The generator's seed; the same seed gives the same records")
        ->capture_default_str();
    sub->add_option("--t1", t1_, "The type of t1: integer, or string (16 letters and digits)")
        ->capture_default_str()
        ->check(CLI::IsMember({"integer", "string"}));
    sub->add_flag("--force", force_, "Replace OUT when it exists");
    return sub;
  }

  int Run() override {
    OutputFile out(out_);
    // There is no input file to compare OUT with, hence the empty first argument.
    out.Check({}, force_);
    failureFile_.Set(out.Name(), out_);
    const bool stringT1 = t1_ == "string";
    std::unique_ptr<data::TClientDataSet> dataSet = CreateDataset(BenchColumns(stringT1), out_);
    BenchRecordGenerator generator(seed_, stringT1);
    std::vector<CellValue> values;
    Progress progress("generate", static_cast<std::size_t>(records_));
    for (std::int64_t i = 0; i < records_; ++i) {
      generator.Next(values);
      AppendRecord(*dataSet, values);
      // Reports at records 0, 1024, 2048 and so on, to keep the display's cost out of most rounds.
      if (i % 1024 == 0) progress.Update(static_cast<std::size_t>(i));
    }
    // Merged, so the appended records are saved as base data and not as logged inserts.
    out.Save(*dataSet, /*mergeChanges=*/true);
    return 0;
  }

 private:
  std::string out_;
  std::int64_t records_ = kDefaultRecordCount;
  std::uint64_t seed_ = kDefaultSeed;
  std::string t1_ = "integer";
  bool force_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeGenerateCommand() { return std::make_unique<GenerateCommand>(); }

}  // namespace cdstool
