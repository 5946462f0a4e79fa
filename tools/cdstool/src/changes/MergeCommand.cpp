// cdstool merge FILE

#include "changes/ChangeCommands.h"
#include "changes/LogWriteCommand.h"

namespace cdstool {

namespace {

// Supplies only the names, the help and the one call on the log; opening, counting, saving and
// reporting are left to the bases.
class MergeCommand : public LogWriteCommand {
 public:
  MergeCommand() : LogWriteCommand("merge", "merged") {}
  CLI::App* Register(CLI::App& app) override {
    return RegisterWith(app,
                        "Folds a dataset file's logged changes into its data: the records stay "
                        "as they are and the file then holds no pending changes.");
  }

 protected:
  // Called only when at least one change is logged, and saved by the base afterwards.
  void ChangeLog(data::TClientDataSet& dataSet) override { dataSet.MergeChangeLog(); }
};

}  // namespace

std::unique_ptr<Command> MakeMergeCommand() { return std::make_unique<MergeCommand>(); }

}  // namespace cdstool
