#pragma once
// Reads a string or wide-string column block of version 2 into the column:
// the lengths are checked and summed before the heap they describe is
// trusted, then the heap becomes the column's heap and each row gets a
// reference to its bytes.

#include <cstddef>
#include <cstdint>

#include "column.h"
#include "status.h"

namespace engine {

// `*pos` is where the block's lengths start in `packet` (past the null
// bitmap, already in the column) and moves to the heap's end; `end` is the
// records section's end. `*crc` is extended over every byte read. Large
// blocks are shared among up to `threads` threads, with the same result.
Status ReadStringBlock(const uint8_t* packet, size_t field_index, uint32_t rows, uint64_t end,
                       Column& column, uint64_t* pos, uint32_t* crc, unsigned threads);

}  // namespace engine
