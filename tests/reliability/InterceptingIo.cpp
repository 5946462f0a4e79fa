/*
 * Forwards file system calls to FileIo unless Before() answers with an errno, which the caller
 * then sees as a -1 return with errno set, just as from a failed system call. Before() runs once
 * per call, refused or not, so the counts kept by derived classes include the failed calls.
 */
#include "InterceptingIo.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace reliability {

const char* CallName(Call call) {
  switch (call) {
    case Call::kOpen:
      return "open";
    case Call::kRead:
      return "read";
    case Call::kWrite:
      return "write";
    case Call::kFsync:
      return "fsync";
    case Call::kFchmod:
      return "fchmod";
    case Call::kClose:
      return "close";
    case Call::kRename:
      return "rename";
    case Call::kUnlink:
      return "unlink";
    case Call::kStat:
      return "stat";
    case Call::kAccess:
      return "access";
    case Call::kFstat:
      return "fstat";
    case Call::kFlock:
      return "flock";
    case Call::kReadlink:
      return "readlink";
    case Call::kLstat:
      return "lstat";
    case Call::kLockRecord:
      return "fcntl (record lock)";
    case Call::kReadFolder:
      return "getdents64";
  }
  // Reached only by a value outside the enumerators; without a default above, a compiler can warn
  // when a new one has no name.
  return "?";
}

// Makes up a whole function body. The qualified FileIo:: call bypasses virtual dispatch, so it
// reaches the base class instead of recursing into the override.
#define INTERCEPT(call, ...)      \
  if (int error = Before(call)) { \
    errno = error;                \
    return -1;                    \
  }                               \
  return FileIo::__VA_ARGS__

int InterceptingIo::Open(const char* path, int flags, mode_t mode) {
  INTERCEPT(Call::kOpen, Open(path, flags, mode));
}
ssize_t InterceptingIo::Read(int fd, void* buffer, std::size_t size) {
  INTERCEPT(Call::kRead, Read(fd, buffer, size));
}
ssize_t InterceptingIo::Write(int fd, const void* buffer, std::size_t size) {
  // The caller gets a short write and must loop: with maxWrite_ 100, 250 bytes take calls of 100,
  // 100 and 50, each asking Before() anew.
  INTERCEPT(Call::kWrite, Write(fd, buffer, std::min(size, maxWrite_)));
}
int InterceptingIo::Fsync(int fd) { INTERCEPT(Call::kFsync, Fsync(fd)); }
int InterceptingIo::Fchmod(int fd, mode_t mode) { INTERCEPT(Call::kFchmod, Fchmod(fd, mode)); }
// As the system's close, a failing one still releases the descriptor.
int InterceptingIo::Close(int fd) {
  if (int error = Before(Call::kClose)) {
    // Comes before errno is set, as the real close may overwrite it.
    FileIo::Close(fd);
    errno = error;
    return -1;
  }
  return FileIo::Close(fd);
}
int InterceptingIo::Rename(const char* from, const char* to) {
  INTERCEPT(Call::kRename, Rename(from, to));
}
int InterceptingIo::Unlink(const char* path) { INTERCEPT(Call::kUnlink, Unlink(path)); }
int InterceptingIo::Stat(const char* path, struct stat* out) {
  INTERCEPT(Call::kStat, Stat(path, out));
}
int InterceptingIo::Access(const char* path, int mode) {
  INTERCEPT(Call::kAccess, Access(path, mode));
}
int InterceptingIo::Fstat(int fd, struct stat* out) { INTERCEPT(Call::kFstat, Fstat(fd, out)); }
int InterceptingIo::Flock(int fd, int operation) { INTERCEPT(Call::kFlock, Flock(fd, operation)); }
ssize_t InterceptingIo::Readlink(const char* path, char* buffer, std::size_t size) {
  INTERCEPT(Call::kReadlink, Readlink(path, buffer, size));
}

int InterceptingIo::Lstat(const char* path, struct stat* out) {
  INTERCEPT(Call::kLstat, Lstat(path, out));
}
int InterceptingIo::LockRecord(int fd, int command, struct flock* range) {
  INTERCEPT(Call::kLockRecord, LockRecord(fd, command, range));
}
ssize_t InterceptingIo::ReadFolder(int fd, void* buffer, std::size_t size) {
  INTERCEPT(Call::kReadFolder, ReadFolder(fd, buffer, size));
}

#undef INTERCEPT

int KillingIo::Before(Call) {
  // Counting before comparing makes the first call number 1. With n_ 3, two calls reach the system
  // and the third never does.
  if (++count_ == n_) kill(getpid(), SIGKILL);
  return 0;
}

}  // namespace reliability
