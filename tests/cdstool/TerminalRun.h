#pragma once
// Runs cdstool with some of its standard streams on a pseudo-terminal of a
// chosen width, for what the tool does only on a terminal: the progress
// line, the hint when it reads a terminal, the refusal to write binary to
// one.

#include <string>
#include <vector>

#include "ToolRunner.h"

namespace cdstool::testing {

struct TerminalStreams {
  bool in = false;   // otherwise /dev/null
  bool out = false;  // otherwise a file, in TerminalResult::out
  bool err = true;   // otherwise a file, in TerminalResult::err
  int columns = 80;
  std::string typed;  // written to the terminal once the tool runs
};

struct TerminalResult {
  int exitCode = -1;
  std::string terminal;  // what the terminal received
  std::string out;
  std::string err;
};

TerminalResult RunOnTerminal(const ScratchFolder& folder, const std::vector<std::string>& args,
                             const TerminalStreams& streams);

}  // namespace cdstool::testing
