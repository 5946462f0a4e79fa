#include "usable_cores.h"

#include <sched.h>

namespace engine {

unsigned UsableCores() {
  // Asked at every call: `taskset` or a container may narrow the mask at any
  // time, and the call is cheap beside the steps that use it.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  if (count < 1) return 1;
  return static_cast<unsigned>(count) < kMaxThreads ? static_cast<unsigned>(count) : kMaxThreads;
}

}  // namespace engine
