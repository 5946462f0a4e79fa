#pragma once
// Memory for the engine's large blocks: packets, columns and sort scratch.
//
// A close and the open after it need blocks of the same sizes again and
// again. Taking each fresh from the system would fault every page in anew
// (the engine benchmark's Cycle_primitives against Cycle_floor shows what
// that costs; bench/README.md), so a large block that is freed is kept and
// handed out again; blocks of 2 MiB or more are mapped on 2 MiB boundaries
// and asked to be backed by huge pages, and a fresh large block is faulted
// in on the usable cores as it is mapped. Small blocks use malloc.
// Every function here is safe to call from any thread.

#include <cstddef>

namespace engine {

// Blocks from this size on come from the pool.
inline constexpr size_t kPooledBlockSize = size_t{128} << 10;

// At least `bytes` bytes, uninitialised; `*capacity` (when given) gets the
// usable size. Throws std::bad_alloc.
void* PoolAllocate(size_t bytes, size_t* capacity = nullptr);

// Scratch for one step (a sort's arrays): like PoolAllocate, but cut from
// a kept block when one is large enough, so that scratch reuses memory that
// a finished step let go (the packet an open has loaded) instead of holding
// its own beside it. Free it with PoolFreeScratch before the next long-lived
// block is taken.
void* PoolAllocateScratch(size_t bytes, size_t* capacity = nullptr);
void PoolFreeScratch(void* block, size_t capacity);

// Frees a block from PoolAllocate; `capacity` is the usable size it gave.
void PoolFree(void* block, size_t capacity);

// Frees a block that growth has just replaced by a larger one. It is
// unmapped at once rather than kept: its size is not asked for again, and
// a dataset built row by row would otherwise keep every smaller copy of its
// columns mapped beside the last.
void PoolFreeOutgrown(void* block, size_t capacity);

// Frees a block from PoolAllocate whose size the caller no longer knows
// (a packet handed out through the C interface).
void PoolFreeUnsized(void* block);

// A dataset is about to be built (a load or a create): the pool's measure
// of how much to keep moves on, so that blocks a larger dataset left are let
// go once two datasets in a row have needed less.
void PoolNewDataset();

// Unmaps the kept blocks that nothing uses. For tests and for a process
// that is done with its data.
void PoolTrim();

// Bytes mapped for pooled blocks, in use or kept; and those kept.
size_t PoolMappedBytes();
size_t PoolKeptBytes();

}  // namespace engine
