#pragma once
// How many threads a step of one call may use: the cores this process may
// run on, as the system's affinity mask says, at most kMaxThreads.

namespace engine {

inline constexpr unsigned kMaxThreads = 8;

// At least 1.
unsigned UsableCores();

}  // namespace engine
