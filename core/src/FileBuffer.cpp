/*
 * Owns one growable block of bytes, taken from malloc when small and from an aligned anonymous
 * mapping when large. The mapped_ flag travels with the pointer through every move, because it
 * decides how the destructor frees the block. Reserve builds a larger buffer, copies the used
 * bytes and moves it in.
 */
#include "core/FileBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace core {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block is plain malloc memory.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// `size` bytes on a huge-page boundary, or nullptr.
void* MapAligned(std::size_t size) {
  // One huge page extra guarantees an aligned start inside the span. With a start 1 MiB past a
  // boundary, 1 MiB is unmapped in front and 1 MiB behind.
  const std::size_t span = size + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned != start) munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + size;
  if (start + span != tail) munmap(reinterpret_cast<void*>(tail), start + span - tail);
  void* base = reinterpret_cast<void*>(aligned);
  madvise(base, size, MADV_HUGEPAGE);  // advice only
  return base;
}

}  // namespace

FileBuffer::~FileBuffer() {
  if (mapped_) {
    munmap(data_, capacity_);
  } else {
    std::free(data_);
  }
}

FileBuffer::FileBuffer(FileBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

FileBuffer& FileBuffer::operator=(FileBuffer&& other) noexcept {
  // Going through a temporary frees the old block at the end and leaves a self-move unharmed.
  FileBuffer moved(std::move(other));
  std::swap(data_, moved.data_);
  std::swap(size_, moved.size_);
  std::swap(capacity_, moved.capacity_);
  std::swap(mapped_, moved.mapped_);
  return *this;
}

void FileBuffer::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  FileBuffer grown;
  if (capacity >= kMappedFrom) {
    // Whole huge pages: a request for 3 MiB reserves 4 MiB, and the capacity is the exact length
    // munmap needs later.
    grown.capacity_ = RoundUp(capacity, kHugePage);
    grown.data_ = static_cast<std::uint8_t*>(MapAligned(grown.capacity_));
    grown.mapped_ = true;
  } else {
    grown.capacity_ = capacity;
    grown.data_ = static_cast<std::uint8_t*>(std::malloc(capacity));
  }
  if (grown.data_ == nullptr) {
    // Reset first, since the throw destroys `grown`, which must not unmap a null block. The old
    // buffer is still untouched here.
    grown.capacity_ = 0;
    grown.mapped_ = false;
    throw std::bad_alloc();
  }
  if (size_ != 0) std::memcpy(grown.data_, data_, size_);
  grown.size_ = size_;
  *this = std::move(grown);
}

}  // namespace core
