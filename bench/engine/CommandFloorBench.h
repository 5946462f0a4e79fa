#pragma once
// The command cycle at a record count, each round of it followed by the
// least work any implementation of the command must do on the same bytes.

#include <cstddef>
#include <vector>

namespace bench {

// Registers "Command/N" for each count.
void RegisterCommandFloor(const std::vector<size_t>& counts);

}  // namespace bench
