#include "block_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "thread_team.h"
#include "usable_cores.h"

namespace engine {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Blocks smaller than a huge page are mapped in these units.
constexpr size_t kSmallUnit = size_t{64} << 10;
// A fresh block from this size on is faulted in on the usable cores as it
// is mapped: a fresh page costs far more to take than to fill (its zeroing
// and, on a virtual machine that handed idle memory back to its host, the
// host's own fault), and that cost spreads over the cores, while the step
// that fills the block runs on one of them.
constexpr size_t kFaultAheadFrom = size_t{4} << 20;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// What a block of `bytes` is mapped as.
size_t MappedSize(size_t bytes) {
  return bytes >= kHugePage ? RoundUp(bytes, kHugePage) : RoundUp(bytes, kSmallUnit);
}

struct Block {
  void* base;
  size_t size;
};

// A block in use, and whether it was cut from a kept block (scratch).
struct InUse {
  size_t size;
  bool carved;
};

class Pool {
 public:
  Pool() = default;
  ~Pool() { Trim(); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  void* Take(size_t bytes, size_t* capacity) {
    const size_t size = MappedSize(bytes);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      size_t best = kept_.size();
      for (size_t i = 0; i < kept_.size(); ++i) {
        const size_t have = kept_[i].size;
        // Only a block close to the size asked for, so that a packet-sized
        // block does not end up holding a small column.
        const size_t slack = (size >= kHugePage ? kHugePage : kSmallUnit) + size / 8;
        if (have >= size && have - size <= slack &&
            (best == kept_.size() || have < kept_[best].size))
          best = i;
      }
      if (best != kept_.size()) {
        Block block = kept_[best];
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(best));
        kept_bytes_ -= block.size;
        MarkInUse(block.base, block.size, /*carved=*/false);
        *capacity = block.size;
        return block.base;
      }
    }
    return MapInUse(size, capacity);
  }

  // Scratch lives for one step and is freed before the next long-lived
  // block is asked for, so it is cut from the front of the largest kept
  // block (a packet no longer needed, say) and joins it again when freed:
  // the cycle's peak stays that of its long-lived blocks. With no kept
  // block large enough it is mapped, and unmapped when freed, rather than
  // kept beside blocks that would serve it better next time.
  void* TakeScratch(size_t bytes, size_t* capacity) {
    // Cut in whole huge pages, so what remains keeps its alignment.
    const size_t size = RoundUp(bytes, kHugePage);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      size_t largest = kept_.size();
      for (size_t i = 0; i < kept_.size(); ++i) {
        if (largest == kept_.size() || kept_[i].size > kept_[largest].size) largest = i;
      }
      if (largest != kept_.size() && kept_[largest].size >= size) {
        Block& from = kept_[largest];
        void* base = from.base;
        from.base = static_cast<char*>(from.base) + size;
        from.size -= size;
        if (from.size == 0) kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(largest));
        kept_bytes_ -= size;
        MarkInUse(base, size, /*carved=*/true);
        *capacity = size;
        return base;
      }
    }
    return MapInUse(MappedSize(bytes), capacity);
  }

  // `keep`: hold the block for a later Take; otherwise it is unmapped.
  bool Give(void* base, bool keep = true) {
    std::vector<Block> unmap;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = in_use_.find(base);
      if (it == in_use_.end()) return false;
      const Block block{base, it->second.size};
      const bool carved = it->second.carved;
      in_use_.erase(it);
      in_use_bytes_ -= block.size;
      if (carved) {
        Rejoin(block);
      } else if (keep) {
        // What is kept stays within twice what the busiest moment of this
        // dataset or the one before had in use: enough for a cycle's blocks,
        // which are not all in use at once, while data that shrank lets its
        // blocks go, the oldest first.
        kept_.push_back(block);
        kept_bytes_ += block.size;
        TrimKeptTo(2 * std::max(peak_in_use_, previous_peak_), unmap);
      } else {
        unmap.push_back(block);
      }
      for (const Block& b : unmap) mapped_bytes_ -= b.size;
    }
    for (const Block& b : unmap) munmap(b.base, b.size);
    return true;
  }

  // A dataset begins. The busiest moment of the one before becomes the
  // previous peak, and what is kept is cut to twice the larger of the two
  // last peaks: after data has shrunk, the blocks it no longer fills are let
  // go within two datasets, while a steady cycle, whose peaks stay the same,
  // keeps every block it reuses.
  void NewDataset() {
    std::vector<Block> unmap;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const size_t last = peak_in_use_;
      // Counted from the new dataset's first block on: blocks the last one
      // left in use (the packet being loaded) count only if it takes more.
      peak_in_use_ = 0;
      TrimKeptTo(2 * std::max(last, previous_peak_), unmap);
      previous_peak_ = last;
      for (const Block& b : unmap) mapped_bytes_ -= b.size;
    }
    for (const Block& b : unmap) munmap(b.base, b.size);
  }

  void Trim() {
    std::vector<Block> unmap;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      unmap.swap(kept_);
      for (const Block& b : unmap) mapped_bytes_ -= b.size;
      kept_bytes_ = 0;
      peak_in_use_ = in_use_bytes_;
      previous_peak_ = 0;
    }
    for (const Block& b : unmap) munmap(b.base, b.size);
  }

  size_t MappedBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mapped_bytes_;
  }

  size_t KeptBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_bytes_;
  }

 private:
  void MarkInUse(void* base, size_t size, bool carved) {
    in_use_.emplace(base, InUse{size, carved});
    in_use_bytes_ += size;
    peak_in_use_ = std::max(peak_in_use_, in_use_bytes_);
  }

  // Moves kept blocks, the oldest first, to `unmap` until at most `budget`
  // bytes are kept. The caller holds the lock and unmaps them after it.
  void TrimKeptTo(size_t budget, std::vector<Block>& unmap) {
    size_t dropped = 0;
    while (kept_bytes_ > budget && dropped < kept_.size()) {
      unmap.push_back(kept_[dropped]);
      kept_bytes_ -= kept_[dropped].size;
      ++dropped;
    }
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(dropped));
  }

  void* MapInUse(size_t size, size_t* capacity) {
    void* base = Map(size);
    if (base == nullptr) {
      Trim();
      base = Map(size);
      if (base == nullptr) throw std::bad_alloc();
    }
    if (size >= kFaultAheadFrom) FaultIn(base, size);
    std::lock_guard<std::mutex> lock(mutex_);
    MarkInUse(base, size, /*carved=*/false);
    mapped_bytes_ += size;
    *capacity = size;
    return base;
  }

  // Puts a carved block back, joined with the kept blocks on either side,
  // so the block it was cut from is whole again once every piece is back.
  void Rejoin(Block block) {
    kept_bytes_ += block.size;
    char* const start = static_cast<char*>(block.base);
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (static_cast<char*>(kept_[i].base) == start + block.size) {
        block.size += kept_[i].size;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    for (Block& kept : kept_) {
      if (static_cast<char*>(kept.base) + kept.size == start) {
        kept.size += block.size;
        return;
      }
    }
    kept_.push_back(block);
  }

  // Writes one byte of every page of a fresh block, a stretch per usable
  // core, so that the step the block is for finds its pages in place. The
  // block is handed out uninitialised, so its user relies on none of them.
  static void FaultIn(void* base, size_t size) {
    const unsigned cores = UsableCores();
    if (cores < 2) return;  // one core would only take the faults earlier
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = size / page;
    auto* bytes = static_cast<volatile char*>(base);
    RunTeam(cores, [&](unsigned t) {
      const size_t end = StretchEnd(pages, cores, t);
      for (size_t i = StretchBegin(pages, cores, t); i < end; ++i) bytes[i * page] = 0;
    });
  }

  // Maps `size` bytes on a huge-page boundary: a little more is mapped and
  // the ends cut off.
  static void* Map(size_t size) {
    if (size < kHugePage) {
      void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      return base == MAP_FAILED ? nullptr : base;
    }
    const size_t span = size + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned != start) munmap(raw, aligned - start);
    const uintptr_t tail = aligned + size;
    const uintptr_t end = start + span;
    if (end != tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    void* base = reinterpret_cast<void*>(aligned);
    madvise(base, size, MADV_HUGEPAGE);  // only advice: without huge pages it still works
    return base;
  }

  std::mutex mutex_;
  std::unordered_map<void*, InUse> in_use_;
  std::vector<Block> kept_;
  size_t in_use_bytes_ = 0;
  size_t peak_in_use_ = 0;    // the most in use since the current dataset began
  size_t previous_peak_ = 0;  // the same for the dataset before
  size_t kept_bytes_ = 0;
  size_t mapped_bytes_ = 0;
};

// Destroyed when the library is unloaded, after which nothing can call in.
Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

namespace {

// Small blocks are plain malloc memory; large ones come from `take`.
void* Allocate(size_t bytes, size_t* capacity, void* (Pool::*take)(size_t, size_t*)) {
  size_t unused;
  size_t* out = capacity != nullptr ? capacity : &unused;
  // No address space holds more, and the rounding up to whole pages below
  // would wrap around for sizes near the largest.
  if (bytes > SIZE_MAX / 4) throw std::bad_alloc();
  if (bytes < kPooledBlockSize) {
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) throw std::bad_alloc();
    *out = bytes;
    return block;
  }
  return (ThePool().*take)(bytes, out);
}

}  // namespace

void* PoolAllocate(size_t bytes, size_t* capacity) {
  return Allocate(bytes, capacity, &Pool::Take);
}

void PoolFree(void* block, size_t capacity) {
  if (block == nullptr) return;
  if (capacity < kPooledBlockSize || !ThePool().Give(block)) std::free(block);
}

void* PoolAllocateScratch(size_t bytes, size_t* capacity) {
  return Allocate(bytes, capacity, &Pool::TakeScratch);
}

void PoolFreeOutgrown(void* block, size_t capacity) {
  if (block == nullptr) return;
  if (capacity < kPooledBlockSize || !ThePool().Give(block, /*keep=*/false)) std::free(block);
}

void PoolFreeScratch(void* block, size_t capacity) { PoolFreeOutgrown(block, capacity); }

void PoolFreeUnsized(void* block) {
  if (block != nullptr && !ThePool().Give(block)) std::free(block);
}

void PoolNewDataset() { ThePool().NewDataset(); }

void PoolTrim() { ThePool().Trim(); }

size_t PoolMappedBytes() { return ThePool().MappedBytes(); }

size_t PoolKeptBytes() { return ThePool().KeptBytes(); }

}  // namespace engine
