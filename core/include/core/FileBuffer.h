#pragma once
// FileBuffer: a grow-only block of bytes that a file is read into. Kept by an
// object that reads the same file again and again, it is faulted in once:
// later reads land in memory that is already mapped. Large blocks are mapped
// on huge-page boundaries and asked to be backed by huge pages. The bytes
// are never zero-filled: a read overwrites them.

#include <cstddef>
#include <cstdint>

namespace core {

class FileBuffer {
 public:
  FileBuffer() = default;
  ~FileBuffer();
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;
  FileBuffer(FileBuffer&& other) noexcept;
  FileBuffer& operator=(FileBuffer&& other) noexcept;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

  // Room for `capacity` bytes, keeping the first size() bytes. Never shrinks.
  // Throws std::bad_alloc.
  void Reserve(std::size_t capacity);
  // Sets the size (at most the capacity).
  void SetSize(std::size_t size) { size_ = size; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;
};

}  // namespace core
