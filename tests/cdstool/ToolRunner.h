#pragma once
// Runs the real cdstool binary as a child process in a temporary folder and
// collects its exit code and output, for the command-line tests.

#include <string>
#include <vector>

#include "TempFolder.h"

namespace cdstool::testing {

struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The test's folder, removed with its content at the end of the test.
using ScratchFolder = testing_support::TempFolder;

// Runs cdstool with `args` (the tool's name is added), inside `folder`.
ToolResult RunTool(const ScratchFolder& folder, const std::vector<std::string>& args);
// The same with standard error on a pseudo-terminal (`err` is what the
// terminal received).
ToolResult RunToolOnTerminal(const ScratchFolder& folder, const std::vector<std::string>& args);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

}  // namespace cdstool::testing
