// cdstool diff A B [--key NAME]

#include "ToolError.h"
#include "changes/ChangeCommands.h"
#include "changes/RecordDiff.h"
#include "commands/Command.h"
#include "files/DatasetIo.h"
#include "text/Progress.h"

namespace cdstool {

namespace {

class DiffCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "diff",
        "Compares the records of two dataset files of the same fields: those only in A, those "
        "only in B, and those changed, field by field; by the key field when given, else by "
        "position. Exits 0 when they are equal, 1 when they differ, 2 on trouble.");
    sub->add_option("A", a_, "The first dataset file")->required();
    sub->add_option("B", b_, "The second dataset file")->required();
    sub->add_option("--key", key_,
                    "Pair records by this field's value (both files ordered on it) instead of "
                    "by their position");
    return sub;
  }

  // 1 already means that the files differ, so a failure needs a code of its own for scripts to
  // tell the two apart.
  int FailureExitCode() const override { return 2; }

  int Run() override {
    Progress progress("diff", 0);
    progress.Waiting("diff: reading");
    // Set anew before each open, so that a failure while opening is put down to the file being
    // opened at that moment.
    failureFile_.Set(a_, a_);
    OpenedDataset a(a_);
    failureFile_.Set(b_, b_);
    OpenedDataset b(b_);
    // Cleared once both are open, because a later failure may concern either file.
    failureFile_ = FailureFile();
    DiffReport report(a_, b_);
    const bool differ = DiffDatasets(a.DataSet(), b.DataSet(), key_, report);
    // The report holds back its lines until about a megabyte has gathered and has no destructor
    // that writes them, so without this call the last lines would be lost.
    report.Flush();
    return differ ? 1 : 0;
  }

 private:
  std::string a_;
  std::string b_;
  std::string key_;
};

}  // namespace

std::unique_ptr<Command> MakeDiffCommand() { return std::make_unique<DiffCommand>(); }

}  // namespace cdstool
