#pragma once
// Running a piece of a test in a forked child: for what must not touch the
// test process (resource limits, mounts, being killed).

#include <functional>
#include <string>

namespace reliability {

struct ChildOutcome {
  bool exited = false;  // Left through _exit, not by a signal.
  int exitCode = 0;
  int signal = 0;
  std::string output;  // What the body returned.
};

// Runs `body` in a child process and waits for it. The child ends with
// _exit, so nothing of the test process (its destructors, its exit-time
// checks) runs twice; an exception in the body becomes the output and exit
// code 1.
ChildOutcome RunInChild(const std::function<std::string()>& body);

}  // namespace reliability
