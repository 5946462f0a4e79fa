/*
 * Counts the logged changes before the derived command empties the log, since afterwards the
 * number is gone, and reports that count once the base has finished with the file.
 */
#include "changes/LogWriteCommand.h"

#include "files/OutputFile.h"

namespace cdstool {

CLI::App* LogWriteCommand::RegisterWith(CLI::App& app, const std::string& help) {
  CLI::App* sub = app.add_subcommand(Name(), help);
  AddFile(sub);
  return sub;
}

bool LogWriteCommand::Change(data::TClientDataSet& dataSet) {
  changes_ = static_cast<std::size_t>(dataSet.ChangeCount());
  // A file with nothing logged is left as it is.
  if (changes_ == 0) return false;
  ChangeLog(dataSet);
  return true;
}

// Runs for an empty log too, and then says 0 changes although nothing was saved.
void LogWriteCommand::Report() {
  WriteStandardOutput(File() + ": " + done_ + " " + std::to_string(changes_) +
                      (changes_ == 1 ? " change\n" : " changes\n"));
}

}  // namespace cdstool
