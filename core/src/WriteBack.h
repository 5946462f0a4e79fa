#pragma once
// How a replacement file's bytes go out, kept apart from the replace's
// steps (new file, flush, rename, folder flush), which it does not change.
//
// Two things make a large replace as steady as a plain write and flush:
// - The kernel is told to start writing each stretch out as soon as it is
//   written, so the flush at the end waits for little.
// - The old file's cached pages are dropped stretch by stretch just ahead of
//   the new bytes, so the new file's cache takes memory that was in use a
//   moment ago. Left cached until the rename, they were freed only after
//   the new file had taken as much memory again from what the system had
//   long left idle, which a virtual machine may have handed back to its host
//   and must fetch again page by page (bench/README.md has the figures).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileIo.h"

namespace core {

// The file a replace is about to take the place of, held open from before
// the new bytes are written until after the rename. Holding it means its
// last close, which frees its blocks, happens on a thread of its own rather
// than in the rename. Only hints pass through it: when the old file cannot
// be opened, nothing else changes. It is opened past the I/O seam on purpose:
// it reads and writes nothing.
class ReplacedFile {
 public:
  // `target` may name nothing.
  explicit ReplacedFile(const std::string& target);
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Its cached pages from `offset` on, `size` bytes of them (0: to the end).
  void DropCache(off_t offset, off_t size);
  // After the rename: the last close, on a thread of its own.
  void ReleaseInBackground();

 private:
  int fd_;
};

// How far a new file has been written, and its write-back started.
struct WriteBackProgress {
  std::size_t written = 0;
  std::size_t started = 0;
};

// Writes every byte to `fd` at the end of what `progress` says is written,
// going on after short writes and interruptions, starting write-back as it
// goes and handing `replaced`'s cache over as described above (none for a
// new file). Returns 0, or the errno of the write that failed.
int WriteReplacement(FileIo& io, int fd, const std::uint8_t* data, std::size_t size,
                     WriteBackProgress& progress, ReplacedFile* replaced);

}  // namespace core
