#pragma once
// Running part of a test in a child process, for what must not touch the
// test process: resource limits, mounts, dropped privileges, being killed or
// hanging. Two ways in: run this test executable again (a fresh process
// loads the engine library anew, as it loads once per process), or fork and
// run a function of the test.

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildResult {
  bool exited = false;  // ended normally (not by a signal), with exit_code
  int exit_code = -1;
  int signal = 0;          // the signal that ended it, when it did not exit
  bool timed_out = false;  // killed after the time limit
  std::string output;      // its standard output, or what the forked body returned
  std::string errors;      // its standard error (RunThisExecutable only)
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
ChildResult RunThisExecutable(const std::vector<std::string>& args, bool unprivileged, int seconds,
                              const ChildPlace& place = {});

// Where setpriv is, or empty when it is not installed.
std::string FindSetpriv();

// Runs `body` in a forked child (once the process has no other thread) and
// waits for it. The child ends with _exit, so nothing of the test process
// (its destructors, its exit-time checks) runs twice; an exception in the
// body becomes the output and exit code 1.
ChildResult RunInForkedChild(const std::function<std::string()>& body);

}  // namespace testing_support
