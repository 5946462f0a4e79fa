// cdstool revert FILE

#include "changes/ChangeCommands.h"
#include "changes/LogWriteCommand.h"

namespace cdstool {

namespace {

// Differs from merge only in its names, its help and the call below; the report says "dropped",
// since the changes counted are thrown away.
class RevertCommand : public LogWriteCommand {
 public:
  RevertCommand() : LogWriteCommand("revert", "dropped") {}
  CLI::App* Register(CLI::App& app) override {
    return RegisterWith(
        app,
        "Drops a dataset file's logged changes: inserted records go, modified ones get their "
        "values back, deleted ones come back (at the end of the file's order), and the file "
        "then holds no pending changes.");
  }

 protected:
  // The count for the report was taken before this call, and the base saves the file after it.
  void ChangeLog(data::TClientDataSet& dataSet) override { dataSet.CancelUpdates(); }
};

}  // namespace

std::unique_ptr<Command> MakeRevertCommand() { return std::make_unique<RevertCommand>(); }

}  // namespace cdstool
