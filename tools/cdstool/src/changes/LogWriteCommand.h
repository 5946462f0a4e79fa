#pragma once
// The base of merge and revert: each rewrites FILE in place through the
// tool's door for writers (under the writers' lock, refused while the
// program holds the file, as crash-safe as every save), after one change to
// its log, and says how many changes that change touched.

#include <string>

#include "commands/Command.h"
#include "data/TClientDataSet.h"

namespace cdstool {

class LogWriteCommand : public Command {
 protected:
  // `name` is the subcommand's, `done` the past tense its report uses
  // ("merged").
  LogWriteCommand(std::string name, std::string done)
      : name_(std::move(name)), done_(std::move(done)) {}
  CLI::App* RegisterWith(CLI::App& app, const std::string& help);
  int Run() final;
  // The change to the open dataset's log.
  virtual void ChangeLog(data::TClientDataSet& dataSet) = 0;

 private:
  std::string name_;
  std::string done_;
  std::string file_;
};

}  // namespace cdstool
