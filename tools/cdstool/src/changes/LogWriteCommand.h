#pragma once
// The base of merge and revert: each rewrites FILE in place through the
// command base that owns the open for writers, after one change to its log,
// and says how many changes that change touched.

#include <string>

#include "commands/ChangeCommand.h"
#include "data/TClientDataSet.h"

namespace cdstool {

class LogWriteCommand : public ChangeCommand {
 protected:
  // `name` is the subcommand's, `done` the past tense its report uses
  // ("merged").
  LogWriteCommand(std::string name, std::string done)
      : ChangeCommand(std::move(name)), done_(std::move(done)) {}
  CLI::App* RegisterWith(CLI::App& app, const std::string& help);
  // The change to the open dataset's log.
  virtual void ChangeLog(data::TClientDataSet& dataSet) = 0;

 private:
  bool Change(data::TClientDataSet& dataSet) final;
  void Report() final;

  std::string done_;
  std::size_t changes_ = 0;
};

}  // namespace cdstool
