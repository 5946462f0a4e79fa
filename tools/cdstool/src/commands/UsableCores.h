#pragma once
// The cores this process may run on (taskset narrows them), at least one
// and at most 16: the threads import and export spread their CSV work over.

#include <cstddef>

namespace cdstool {

std::size_t UsableCores();

}  // namespace cdstool
