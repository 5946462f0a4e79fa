#include "WriteBack.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "BackgroundClose.h"

namespace core {
namespace {

// Large files go out in several writes, each of a size every file system
// takes in one go.
constexpr std::size_t kWriteChunk = 1 << 20;
// After this many bytes written, their write-back is started, so that the
// flush at the end waits for little. Small enough that a file of a few
// megabytes overlaps too; larger steps gained nothing for larger files, and
// leaving it all to the flush made large replaces slower (measured on the
// engine benchmark's command cycle; bench/README.md).
constexpr std::size_t kWriteBackStep = 1 << 20;

// The flush step: once enough bytes are written past the last start, their
// write-back is started.
void StartWriteBackStep(FileIo& io, int fd, WriteBackProgress& progress) {
  if (progress.written - progress.started < kWriteBackStep) return;
  io.StartWriteBack(fd, static_cast<off_t>(progress.started),
                    static_cast<off_t>(progress.written - progress.started));
  progress.started = progress.written;
}

}  // namespace

ReplacedFile::ReplacedFile(const std::string& target)
    : fd_(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)) {}

ReplacedFile::~ReplacedFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ReplacedFile::DropCache(off_t offset, off_t size) {
  // Pages still dirty stay: dropping only asks for those that are clean.
  if (fd_ >= 0) ::posix_fadvise(fd_, offset, size, POSIX_FADV_DONTNEED);
}

void ReplacedFile::ReleaseInBackground() {
  if (fd_ < 0) return;
  CloseInBackground(fd_);
  fd_ = -1;
}

int WriteReplacement(FileIo& io, int fd, const std::uint8_t* data, std::size_t size,
                     WriteBackProgress& progress, ReplacedFile* replaced) {
  while (size > 0) {
    const std::size_t chunk = std::min(size, kWriteChunk);
    if (replaced != nullptr) {
      replaced->DropCache(static_cast<off_t>(progress.written), static_cast<off_t>(chunk));
    }
    ssize_t n = io.Write(fd, data, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // No progress and no reason: do not spin.
    data += n;
    size -= static_cast<std::size_t>(n);
    progress.written += static_cast<std::size_t>(n);
    StartWriteBackStep(io, fd, progress);
  }
  return 0;
}

}  // namespace core
