#pragma once
// std::vector over the block pool, for the per-record tables (liveness, the
// orders, the sort's scratch) that every open builds anew at the same sizes.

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

// An uninitialised array of trivially copyable T from the pool.
template <typename T>
class PooledArray {
 public:
  explicit PooledArray(size_t n)
      : data_(static_cast<T*>(PoolAllocate(n * sizeof(T), &capacity_))) {}
  ~PooledArray() { PoolFree(data_, capacity_); }
  PooledArray(const PooledArray&) = delete;
  PooledArray& operator=(const PooledArray&) = delete;
  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  size_t capacity_ = 0;
  T* data_;
};

}  // namespace engine
