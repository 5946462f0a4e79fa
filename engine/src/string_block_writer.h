#pragma once
// String and wide-string column blocks as the binary writer lays them out:
// a u16 length a row (0 for a null), zeros to 8 bytes, then every value's
// bytes concatenated in row order. The column's heap is that last part
// already when its values lie in row order, as a load leaves them; then it
// is written in one copy, else value by value.

#include <cstdint>

#include "column.h"
#include "packet_io.h"
#include "packet_writer.h"
#include "pooled_vector.h"

namespace engine {

// The lengths of one column's values in the packet's row order, and the
// bytes of its heap.
struct StringLengths {
  PooledVector<uint16_t> lengths;
  uint64_t heap_bytes = 0;
  bool heap_in_order = false;  // the column's heap starts with exactly these bytes
};

StringLengths MeasureStrings(const Column& column, const SavePlan& plan);
// The block's bytes after its null bitmap, padding included.
uint64_t StringBlockBytes(const StringLengths& measured);
// Writes the lengths and the heap, padded; the null bitmap is written first
// by the caller.
void PutStrings(PacketWriter& w, const Column& column, const SavePlan& plan,
                const StringLengths& measured);

}  // namespace engine
