#pragma once
// Runs this test executable again as a fresh child process: a new process
// loads the engine library anew (it loads once per process), and a child can
// drop root's privileges or hang without taking the test run with it.

#include <string>
#include <vector>

namespace hostile {

struct ChildResult {
  bool exited = false;  // ended normally, with exit_code
  int exit_code = -1;
  int signal = 0;          // the signal that ended it, when it did not exit
  bool timed_out = false;  // killed after the time limit
  std::string output;      // its standard output
  std::string errors;      // its standard error
};

// Where the child runs: its working directory and LD_LIBRARY_PATH (each
// left as this process has it when empty), and a copy of this executable
// to run instead of it (for a user who cannot reach this one).
struct ChildPlace {
  std::string cwd;
  std::string library_path;
  std::string program;
};

// Runs `this executable --child args...` (or the place's copy of it), as
// the unprivileged user through setpriv when `unprivileged`, and waits up
// to `seconds`.
ChildResult RunChild(const std::vector<std::string>& args, bool unprivileged, int seconds,
                     const ChildPlace& place = {});

// Where setpriv is, or empty when it is not installed.
std::string FindSetpriv();

}  // namespace hostile
