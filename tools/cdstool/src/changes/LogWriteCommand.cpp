#include "changes/LogWriteCommand.h"

#include "files/DatasetIo.h"
#include "files/OutputFile.h"
#include "text/Progress.h"

namespace cdstool {

CLI::App* LogWriteCommand::RegisterWith(CLI::App& app, const std::string& help) {
  CLI::App* sub = app.add_subcommand(name_, help);
  sub->add_option("FILE", file_, "The dataset file, rewritten in its own form")->required();
  return sub;
}

int LogWriteCommand::Run() {
  failureFile_.Set(file_, file_);
  std::size_t changes = 0;
  {
    Progress progress(name_, 0);
    progress.Waiting(name_ + ": rewriting the file");
    ChangedDataset changed(file_);
    data::TClientDataSet& dataSet = changed.DataSet();
    changes = static_cast<std::size_t>(dataSet.ChangeCount());
    // A file with nothing logged is left as it is.
    if (changes > 0) {
      ChangeLog(dataSet);
      changed.Save();
    }
  }
  WriteStandardOutput(file_ + ": " + done_ + " " + std::to_string(changes) +
                      (changes == 1 ? " change\n" : " changes\n"));
  return 0;
}

}  // namespace cdstool
