#pragma once
// Orderings: stable sorts of record slots by one column, and the comparison
// they agree with. Nulls come first; numbers, dates and booleans in their
// natural order; byte strings by their unsigned bytes, wide strings by their
// UTF-16 code units, a prefix before any longer string it begins.

#include <cstdint>
#include <vector>

#include "column.h"
#include "pooled_vector.h"

namespace engine {

// Reorders `slots` stably by the values of `column`, the sort shared among
// up to `threads` threads; the order is the same for any number of them.
void StableSortByColumn(const Column& column, PooledVector<uint32_t>* slots, unsigned threads);

// <0, 0 or >0 as the value of slot a sorts before, with or after slot b.
int CompareSlots(const Column& column, uint32_t a, uint32_t b);

// The order-preserving unsigned image of a double: -0 equals 0, and every
// NaN sorts after +infinity.
uint64_t DoubleKey(double d);

}  // namespace engine
