#pragma once
// std::vector over the block pool, for the per-record tables (liveness, the
// orders) that every open builds anew at the same sizes, and the scratch
// arrays of one step (a sort's).

#include <cstddef>
#include <memory>
#include <vector>

#include "block_pool.h"

namespace engine {

template <typename T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) {}  // NOLINT: converting, as allocators are
  T* allocate(size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) {
    // PoolAllocate granted at least n * sizeof(T); a pooled block is found by
    // its address, a small one is plain malloc memory.
    PoolFree(p, n * sizeof(T));
  }
  template <typename U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

template <typename T>
using PooledVector = std::vector<T, PoolAllocator<T>>;

// An uninitialised scratch array of trivially copyable T, for one step.
template <typename T>
class ScratchArray {
 public:
  explicit ScratchArray(size_t n)
      : data_(static_cast<T*>(PoolAllocateScratch(n * sizeof(T), &capacity_))) {}
  ~ScratchArray() { PoolFreeScratch(data_, capacity_); }
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;
  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  size_t capacity_ = 0;
  T* data_;
};

}  // namespace engine
