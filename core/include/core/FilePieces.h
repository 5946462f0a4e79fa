#pragma once
// A file read from its start a piece at a time, for readers whose memory
// must not grow with the file. The open is the whole read's: only a regular
// file, under the shared lock (writers that lock it wait), or under this
// process's own exclusive lock.

#include <cstddef>
#include <cstdint>

#include "core/String.h"

namespace core {

class FilePieces {
 public:
  // Throws EFOpenError "Cannot open file %s" when it cannot be opened.
  explicit FilePieces(const String& path);
  ~FilePieces();
  FilePieces(const FilePieces&) = delete;
  FilePieces& operator=(const FilePieces&) = delete;

  // The size seen at the open.
  std::uint64_t Size() const { return size_; }
  // Bytes read so far.
  std::uint64_t Done() const { return done_; }
  // Up to `size` next bytes into `into`; 0 at the end. Throws EFOpenError
  // "Cannot open file %s" when the read fails.
  std::size_t Read(void* into, std::size_t size);

 private:
  String path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t done_ = 0;
};

}  // namespace core
