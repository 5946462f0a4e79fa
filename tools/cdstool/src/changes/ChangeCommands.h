#pragma once
// The commands over a dataset's logged changes and over two datasets'
// records: changes, merge, revert and diff. In their own library
// (cdstool_changes), over the commands' base.

#include <memory>

#include "commands/Command.h"

namespace cdstool {

std::unique_ptr<Command> MakeChangesCommand();
std::unique_ptr<Command> MakeMergeCommand();
std::unique_ptr<Command> MakeRevertCommand();
std::unique_ptr<Command> MakeDiffCommand();

}  // namespace cdstool
