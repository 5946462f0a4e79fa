/*
 * Runs a change in a fixed order: check the arguments, open, change, save if asked, report.
 */
#include "commands/ChangeCommand.h"

#include "files/DatasetIo.h"
#include "text/Progress.h"

namespace cdstool {

void ChangeCommand::AddFile(CLI::App* sub) {
  sub->add_option("FILE", file_, "The dataset file, rewritten in its own form")->required();
}

int ChangeCommand::Run() {
  CheckArguments();
  failureFile_.Set(file_, file_);
  {
    // Both objects end with this block, so Report runs after they are gone.
    Progress progress(name_, 0);
    progress.Waiting(name_ + ": rewriting the file");
    ChangedDataset changed(file_);
    if (Change(changed.DataSet())) changed.Save();
  }
  Report();
  return 0;
}

}  // namespace cdstool
