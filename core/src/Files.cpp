// Reading files and asking about them; replacing them is ReplaceFile.cpp.

#include "core/Files.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/FileLock.h"
#include "core/Messages.h"

namespace core {
namespace {

constexpr std::size_t kFirstReadSize = 64 * 1024;

[[noreturn]] void ThrowOpenError(const String& path) {
  throw EFOpenError(Format(messages::kCannotOpenFile, PathForMessage(path).c_str()));
}

// Closes the descriptor on every way out of a read. The content has been
// read whole by then, so a failing close cannot spoil it.
class ReadDescriptor {
 public:
  ReadDescriptor(FileIo& io, int fd) : io_(io), fd_(fd) {}
  ~ReadDescriptor() { io_.Close(fd_); }
  ReadDescriptor(const ReadDescriptor&) = delete;
  ReadDescriptor& operator=(const ReadDescriptor&) = delete;

 private:
  FileIo& io_;
  int fd_;
};

// Takes the shared lock without waiting: a writer that holds the file
// locked makes the read fail instead of freezing the program.
bool LockShared(FileIo& io, int fd) {
  for (;;) {
    if (io.Flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool FileExists(const String& path) {
  struct stat st {};
  return CurrentFileIo().Stat(ToSystemPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsRegularFile(const String& path) {
  struct stat st {};
  return CurrentFileIo().Stat(ToSystemPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Bytes ReadWholeFile(const String& path) {
  FileIo& io = CurrentFileIo();
  std::string name = ToSystemPath(path);
  // Non-blocking, so that a FIFO at the path cannot hold up the open; such
  // a file is refused right after.
  int fd = io.Open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) ThrowOpenError(path);
  ReadDescriptor closer(io, fd);

  struct stat st {};
  if (io.Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) ThrowOpenError(path);
  // A writer of this process that holds the file exclusively reads it
  // under its own lock; any other lock would be refused by that one.
  if (!ExclusiveFileLock::HeldByThisProcess(st) && !LockShared(io, fd)) ThrowOpenError(path);

  // The size is only a hint: read until the end, however far that is.
  Bytes bytes(std::max<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, kFirstReadSize));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t n = io.Read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowOpenError(path);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  // No shrink_to_fit: it would copy the whole content once more into a
  // fresh allocation, for the sake of one spare byte.
  bytes.resize(filled);
  return bytes;
}

}  // namespace core
