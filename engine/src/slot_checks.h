#pragma once
// The checks on values in their slots that both versions of the binary
// reader make while each piece of a column is in cache: what fits the slot
// but has no meaning in its type is refused.

#include <cstddef>
#include <cstdint>

#include "column.h"
#include "status.h"

namespace engine {

// Checks `count` slots at `slots`, rows `first` onwards of column `f`.
Status CheckSlots(const Column& column, size_t f, const uint8_t* slots, uint64_t first,
                  uint64_t count);

}  // namespace engine
