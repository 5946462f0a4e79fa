#pragma once
// One command run as a child process of a benchmark, and the kernel's
// account of it: the wall time, the CPU time and the peak resident memory
// of that child alone.

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  double seconds = 0;  // wall time
  double cpu = 0;      // user and system time
  long peakKb = 0;     // peak resident memory
  int exitCode = -1;   // -1 when it did not exit (a signal ended it)
};

// Runs `args` (the program looked up on PATH when it has no slash) with
// standard output to `out`, created or emptied, and standard error to
// /dev/null when `quiet`. Exits the benchmark when the child cannot start.
ChildRun RunChild(const std::vector<std::string>& args, const std::string& out = "/dev/null",
                  bool quiet = false);

// RunChild, exiting the benchmark with a line naming the command unless
// the child exits with `expected`.
ChildRun RunChildExpecting(const std::vector<std::string>& args, int expected,
                           const std::string& out = "/dev/null", bool quiet = false);

}  // namespace bench
