#pragma once
// Runs the real cdstool binary as a child process in a temporary folder and
// collects its exit code and output, for the command-line tests.

#include <sys/types.h>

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

// Where the child's standard streams go, and what it finds in its
// environment besides the test's own.
struct ToolIo {
  std::string in = "/dev/null";  // standard input, opened read-write (a FIFO needs no writer)
  std::string out;               // standard output; empty: captured into ToolResult::out
  bool appendOut = false;        // open `out` for appending instead of truncating it
  std::string err;               // standard error; empty: captured into ToolResult::err
  std::vector<std::string> env;  // NAME=VALUE entries added
};

// Runs cdstool with `args` (the tool's name is added), inside `folder`.
ToolResult RunTool(const ScratchFolder& folder, const std::vector<std::string>& args);
ToolResult RunTool(const ScratchFolder& folder, const std::vector<std::string>& args,
                   const ToolIo& io);

// Runs cdstool and expects success: exit code 0 and nothing on standard
// error (no progress bar either, since standard error is not a terminal).
ToolResult Ok(const ScratchFolder& folder, const std::vector<std::string>& args,
              const ToolIo& io = {});
// Runs cdstool and expects exit code 0; what it says on standard error is
// the caller's to check.
ToolResult Succeeds(const ScratchFolder& folder, const std::vector<std::string>& args,
                    const ToolIo& io = {});

// Starts cdstool in the background (standard output and error into files of
// `folder` unless `io.out` and `io.err` say otherwise); WaitTool gives its
// wait status, so a test tells an exit from a death by a signal.
pid_t StartTool(const ScratchFolder& folder, const std::vector<std::string>& args,
                const ToolIo& io);
int WaitTool(pid_t pid);
// Where a tool started in the background writes nothing the test reads.
ToolIo Discarded();
// The same with standard error on a pseudo-terminal (`err` is what the
// terminal received).
ToolResult RunToolOnTerminal(const ScratchFolder& folder, const std::vector<std::string>& args);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// A CSV text's lines after the first, with CRLF made LF; and its first line.
std::string Body(const std::string& csv);
std::string FirstLine(const std::string& text);

}  // namespace cdstool::testing
