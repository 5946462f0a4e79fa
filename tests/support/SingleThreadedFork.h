#pragma once
// fork() for tests whose child runs the code under test without exec. A
// child of a process with several threads inherits every lock some other
// thread held at that moment (the runtime's, the sanitizers'), and can
// block forever on one. The file replace closes the old file on a detached
// thread of its own, so a test that has just saved waits for that thread
// to end before it forks.

#include <sys/types.h>

namespace testing_support {

// Waits (up to ten seconds) until this process has no thread but the
// caller's, then forks. Returns what fork() returns.
pid_t ForkWhenSingleThreaded();

}  // namespace testing_support
