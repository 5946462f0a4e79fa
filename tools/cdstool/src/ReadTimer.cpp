/*
 * Times one read by watching descriptors: Open remembers the first matching one, Close stops the
 * clock when that one is closed. Later opens are ignored until Reset.
 */
#include "ReadTimer.h"

#include <fcntl.h>

#include <string_view>

namespace cdstool {

namespace {
std::string_view LastPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace

ReadTimer::ReadTimer(std::string fileName) : fileName_(std::move(fileName)) {}

void ReadTimer::Reset() {
  fd_ = -1;
  done_ = false;
}

double ReadTimer::LastReadMs() const {
  if (!done_) return 0;
  return std::chrono::duration<double, std::milli>(end_ - start_).count();
}

int ReadTimer::Open(const char* path, int flags, mode_t mode) {
  const Clock::time_point start = Clock::now();
  const int fd = FileIo::Open(path, flags, mode);
  if (fd >= 0 && fd_ < 0 && !done_ && (flags & O_ACCMODE) == O_RDONLY &&
      LastPart(path) == fileName_) {
    // The start was taken before the call, so the open itself counts. Close clears fd_ because the
    // system may reuse the number.
    fd_ = fd;
    start_ = start;
  }
  return fd;
}

int ReadTimer::Close(int fd) {
  const int result = FileIo::Close(fd);
  if (fd_ >= 0 && fd == fd_) {
    end_ = Clock::now();
    fd_ = -1;
    done_ = true;
  }
  return result;
}

}  // namespace cdstool
