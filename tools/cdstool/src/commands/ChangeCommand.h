#pragma once
// ChangeCommand: a command that changes one dataset file in place. The base
// owns the open: it declares FILE, and once the command has checked its
// arguments, so that a bad one changes nothing, it opens the file for a
// change (under the writers' lock, refused while another program has it),
// hands the dataset to the command and writes it back under the same lock,
// unless the command found nothing to change. A report the command prints
// comes after the progress line is gone.

#include <string>

#include "commands/Command.h"
#include "data/TClientDataSet.h"

namespace cdstool {

class ChangeCommand : public Command {
 public:
  int Run() final;

 protected:
  // `name`: the subcommand's, for its progress line.
  explicit ChangeCommand(std::string name) : name_(std::move(name)) {}
  // Adds the FILE argument to `sub`.
  void AddFile(CLI::App* sub);
  // FILE as the command line gave it.
  const std::string& File() const { return file_; }
  // The subcommand's name.
  const std::string& Name() const { return name_; }
  // Checks the arguments before the file is opened; throws UsageError.
  virtual void CheckArguments() {}
  // Changes the open dataset; returns whether the base is to save it.
  virtual bool Change(data::TClientDataSet& dataSet) = 0;
  // Says what was done, once the file is written and released.
  virtual void Report() {}

 private:
  std::string name_;
  std::string file_;
};

}  // namespace cdstool
