/*
 * Counts the cores in the calling thread's affinity mask, or gives 1 if that fails.
 */
#include "commands/UsableCores.h"

#include <sched.h>

#include <algorithm>

namespace cdstool {

std::size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::clamp<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&set)), 1, 16);
}

}  // namespace cdstool
