#pragma once
// Command: one subcommand of the tool. It declares its arguments on a CLI11
// subcommand and runs when that subcommand was given. Failures are thrown:
// ToolError and core::Exception end with exit code 1, UsageError with 2.

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

#include "files/FailureFile.h"

namespace cdstool {

class Command {
 public:
  virtual ~Command() = default;
  // Adds the subcommand with its arguments to `app` and returns it.
  virtual CLI::App* Register(CLI::App& app) = 0;
  // Does the work; returns the exit code (0 on success).
  virtual int Run() = 0;
  // The exit code of a failure; diff's is 2, as cmp's, so that its 1 only
  // ever means that the files differ.
  virtual int FailureExitCode() const { return 1; }
  // The file a failure whose message names none is about.
  const FailureFile& FileOfFailure() const { return failureFile_; }

 protected:
  FailureFile failureFile_;
};

// Refuses an empty --delimiter on the command line (a usage error), which
// would otherwise read as the option not given.
inline const CLI::Validator kDelimiterGiven(
    [](const std::string& text) {
      return text.empty() ? std::string("needs a byte (\\t or tab for a tab), not the empty text")
                          : std::string();
    },
    "BYTE");

// Every command of the tool, in the order --help lists them.
std::vector<std::unique_ptr<Command>> MakeCommands();

std::unique_ptr<Command> MakeGenerateCommand();
std::unique_ptr<Command> MakeImportCommand();
std::unique_ptr<Command> MakeExportCommand();
std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeConvertCommand();
std::unique_ptr<Command> MakeSetParamCommand();
std::unique_ptr<Command> MakeSetFieldCommand();
std::unique_ptr<Command> MakeVerifyCommand();
std::unique_ptr<Command> MakeBenchCommand();
// In its own library (cdstool_study), the one that links the chart's Qt.
std::unique_ptr<Command> MakeStudyCommand();

}  // namespace cdstool
