#pragma once
// A growable block of raw bytes that, unlike std::vector, never initialises
// what it grows by: loading copies a packet's columns straight into these,
// so zero-filling first would double the work. Large blocks come from the
// block pool, so a cycle of close and open reuses memory already faulted in.

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "block_pool.h"

namespace engine {

class Buffer {
 public:
  Buffer() = default;
  ~Buffer() { PoolFree(data_, capacity_); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  Buffer(Buffer&& other) noexcept { Swap(other); }
  Buffer& operator=(Buffer&& other) noexcept {
    Buffer(std::move(other)).Swap(*this);
    return *this;
  }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  template <typename T>
  T* as() {
    return reinterpret_cast<T*>(data_);
  }
  template <typename T>
  const T* as() const {
    return reinterpret_cast<const T*>(data_);
  }

  // Grows or shrinks to `size` bytes; new bytes are left uninitialised.
  // Throws std::bad_alloc.
  void Resize(size_t size) {
    if (size > capacity_) Reallocate(size < capacity_ * 2 ? capacity_ * 2 : size);
    size_ = size;
  }
  // Exactly `size` bytes of capacity, for blocks whose size is known.
  void ResizeExact(size_t size) {
    if (size > capacity_) Reallocate(size);
    size_ = size;
  }
  // Room for exactly `capacity` bytes, so growing up to it never moves the
  // block; never shrinks. Throws std::bad_alloc.
  void Reserve(size_t capacity) {
    if (capacity > capacity_) Reallocate(capacity);
  }
  // Room for at least `capacity` bytes, grown as Resize grows it, so that
  // a caller that reserves before each batch still grows geometrically and
  // the Resize or Append up to it that follows cannot fail. Throws
  // std::bad_alloc.
  void ReserveGrowing(size_t capacity) {
    if (capacity > capacity_) Reallocate(capacity < capacity_ * 2 ? capacity_ * 2 : capacity);
  }
  // `bytes` may lie inside this block (a value handed out from it): when
  // the block has to move, they are copied before the old block is freed.
  void Append(const void* bytes, size_t count) {
    if (count > capacity_ - size_) {
      GrowAppending(bytes, count);
      return;
    }
    if (count != 0) std::memcpy(data_ + size_, bytes, count);
    size_ += count;
  }
  void AppendZeros(size_t count) {
    size_t old = size_;
    Resize(size_ + count);
    if (count != 0) std::memset(data_ + old, 0, count);
  }
  void Clear() { size_ = 0; }
  // Hands the bytes to the caller, who frees them with PoolFreeUnsized.
  uint8_t* Release() {
    uint8_t* bytes = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return bytes;
  }

 private:
  void Reallocate(size_t capacity) {
    size_t granted = 0;
    auto* grown = static_cast<uint8_t*>(PoolAllocate(capacity, &granted));
    if (size_ != 0) std::memcpy(grown, data_, size_);
    PoolFreeOutgrown(data_, capacity_);
    data_ = grown;
    capacity_ = granted;
  }
  // Append's growth, as Resize grows, with the appended bytes copied while
  // the old block still holds them. REQUIRES: count > capacity_ - size_.
  void GrowAppending(const void* bytes, size_t count) {
    const size_t size = size_ + count;
    size_t granted = 0;
    auto* grown =
        static_cast<uint8_t*>(PoolAllocate(size < capacity_ * 2 ? capacity_ * 2 : size, &granted));
    if (size_ != 0) std::memcpy(grown, data_, size_);
    std::memcpy(grown + size_, bytes, count);
    PoolFreeOutgrown(data_, capacity_);
    data_ = grown;
    size_ = size;
    capacity_ = granted;
  }
  void Swap(Buffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace engine
