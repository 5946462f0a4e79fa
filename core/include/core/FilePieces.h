#pragma once
// A file read from its start a piece at a time, for readers whose memory
// must not grow with the file. The open is the whole read's, through the
// one door (OpenedFile): only a regular file, under the shared lock, taken
// without waiting.

#include <cstddef>
#include <cstdint>

#include "core/OpenedFile.h"
#include "core/String.h"

namespace core {

class FilePieces {
 public:
  // Throws EFOpenError "Cannot open file %s" when it cannot be opened, or a
  // writer holds it.
  explicit FilePieces(const String& path) : file_(path, OpenedFile::Purpose::kRead) {}

  // The size seen at the open.
  std::uint64_t Size() const { return file_.Size(); }
  // Bytes read so far.
  std::uint64_t Done() const { return done_; }
  // Up to `size` next bytes into `into`; 0 at the end. Throws EFOpenError
  // "Cannot open file %s" when the read fails.
  std::size_t Read(void* into, std::size_t size) {
    const std::size_t got = file_.ReadPiece(static_cast<std::uint8_t*>(into), size);
    done_ += got;
    return got;
  }

 private:
  OpenedFile file_;
  std::uint64_t done_ = 0;
};

}  // namespace core
