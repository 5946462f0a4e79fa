#pragma once
// Names the case in flight, so that whatever ends the process early - a
// sanitizer report, a crash, or the watchdog for a case that hangs - says
// which (seed, class, index) to replay.

#include <cstddef>

namespace hostile {

// Installs the sanitizer death callback and the watchdog's handler; once.
void InstallCaseGuard();
// Records the case about to run and arms the watchdog for `seconds`.
void EnterCase(const char* seed, const char* cls, size_t index, unsigned seconds);
// Disarms the watchdog.
void LeaveCase();

}  // namespace hostile
