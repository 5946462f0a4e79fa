#include "WriteBack.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace core {
namespace {

// Large files go out in several writes, each of a size every file system
// takes in one go.
constexpr std::size_t kWriteChunk = 1 << 20;
// After this many bytes written, their write-back is started. Small enough
// that a file of a few megabytes overlaps too (at 10^5 records, 1 MiB steps
// took a tenth off the cycle against 8 MiB; larger files gained nothing more,
// and at 10^7 records leaving it all to the flush made the replace a fifth to
// a third slower).
constexpr std::size_t kWriteBackStep = 1 << 20;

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
  const int fd = fd_;
  fd_ = -1;
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);  // no thread to spare: close here
  }
}

int WriteReplacement(FileIo& io, int fd, const std::uint8_t* data, std::size_t size,
                     ReplacedFile& replaced) {
  std::size_t written = 0;
  std::size_t started = 0;  // write-back started up to here
  while (size > 0) {
    const std::size_t chunk = std::min(size, kWriteChunk);
    replaced.DropCache(static_cast<off_t>(written), static_cast<off_t>(chunk));
    ssize_t n = io.Write(fd, data, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // No progress and no reason: do not spin.
    data += n;
    size -= static_cast<std::size_t>(n);
    written += static_cast<std::size_t>(n);
    if (written - started >= kWriteBackStep) {
      io.StartWriteBack(fd, static_cast<off_t>(started), static_cast<off_t>(written - started));
      started = written;
    }
  }
  replaced.DropCache(static_cast<off_t>(written), 0);  // an old file that was longer
  return 0;
}

}  // namespace core
