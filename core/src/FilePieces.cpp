/*
 * Reads a regular file piece by piece through one descriptor, which holds a shared lock until the
 * destructor closes it. Every call goes through the current FileIo, and failures end in the same
 * open error.
 */
#include "core/FilePieces.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/FileLock.h"
#include "core/Messages.h"

namespace core {
namespace {

[[noreturn]] void ThrowOpenError(const String& path) {
  throw EFOpenError(Format(messages::kCannotOpenFile, PathForMessage(path).c_str()));
}

// The shared lock without waiting, as the whole read takes it.
bool LockShared(FileIo& io, int fd) {
  for (;;) {
    if (io.Flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

FilePieces::FilePieces(const String& path) : path_(path) {
  FileIo& io = CurrentFileIo();
  fd_ = io.Open(ToSystemPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd_ < 0) ThrowOpenError(path);
  struct stat st {};
  // The order matters: only a regular file is locked. When this process already holds the
  // exclusive lock, a shared one on a second descriptor would conflict with it, so it is skipped.
  if (io.Fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
      (!ExclusiveFileLock::HeldByThisProcess(st) && !LockShared(io, fd_))) {
    // A constructor that throws runs no destructor, so the descriptor is closed here.
    io.Close(fd_);
    ThrowOpenError(path);
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
}

FilePieces::~FilePieces() { CurrentFileIo().Close(fd_); }

std::size_t FilePieces::Read(void* into, std::size_t size) {
  for (;;) {
    const ssize_t n = CurrentFileIo().Read(fd_, into, size);
    // May be fewer bytes than asked; 0 means the end.
    if (n >= 0) {
      done_ += static_cast<std::uint64_t>(n);
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) ThrowOpenError(path_);
  }
}

}  // namespace core
