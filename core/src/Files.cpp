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

namespace {

// Opens `path` for a whole read, refusing what is not a regular file, and
// takes the shared lock. Returns the descriptor; `size` gets the size seen.
int OpenForRead(FileIo& io, const String& path, std::size_t& size) {
  std::string name = ToSystemPath(path);
  // Non-blocking, so that a FIFO at the path cannot hold up the open; such
  // a file is refused right after.
  int fd = io.Open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) ThrowOpenError(path);
  struct stat st {};
  // A writer of this process that holds the file exclusively reads it
  // under its own lock; any other lock would be refused by that one.
  if (io.Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (!ExclusiveFileLock::HeldByThisProcess(st) && !LockShared(io, fd))) {
    io.Close(fd);
    ThrowOpenError(path);
  }
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

// Reads until the end into `buffer`, growing it through `grow(capacity)`,
// which returns the new base; the size seen at the open is only a hint.
template <typename Grow>
std::size_t ReadToEnd(FileIo& io, int fd, const String& path, std::uint8_t* base,
                      std::size_t capacity, Grow grow) {
  std::size_t filled = 0;
  for (;;) {
    if (filled == capacity) {
      capacity *= 2;
      base = grow(capacity);
    }
    ssize_t n = io.Read(fd, base + filled, capacity - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowOpenError(path);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return filled;
}

}  // namespace

Bytes ReadWholeFile(const String& path) {
  FileIo& io = CurrentFileIo();
  std::size_t hint = 0;
  const int fd = OpenForRead(io, path, hint);
  ReadDescriptor closer(io, fd);
  Bytes bytes(std::max(hint + 1, kFirstReadSize));
  const std::size_t filled =
      ReadToEnd(io, fd, path, bytes.data(), bytes.size(), [&](std::size_t capacity) {
        bytes.resize(capacity);
        return bytes.data();
      });
  // No shrink_to_fit: it would copy the whole content once more into a
  // fresh allocation, for the sake of one spare byte.
  bytes.resize(filled);
  return bytes;
}

ReadInto ReadWholeFileInto(const String& path, std::uint8_t* into, std::size_t capacity,
                           std::size_t& size) {
  FileIo& io = CurrentFileIo();
  std::size_t hint = 0;
  const int fd = OpenForRead(io, path, hint);
  ReadDescriptor closer(io, fd);
  if (hint > capacity) return ReadInto::kTooLarge;
  std::size_t filled = 0;
  for (;;) {
    // Full: a byte more means the file has outgrown the room.
    std::uint8_t probe = 0;
    const bool full = filled == capacity;
    ssize_t n = full ? io.Read(fd, &probe, 1) : io.Read(fd, into + filled, capacity - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowOpenError(path);
    }
    if (n == 0) break;
    if (full) return ReadInto::kOutgrown;
    filled += static_cast<std::size_t>(n);
  }
  size = filled;
  return ReadInto::kRead;
}

void ReadWholeFile(const String& path, FileBuffer& buffer) {
  FileIo& io = CurrentFileIo();
  std::size_t hint = 0;
  const int fd = OpenForRead(io, path, hint);
  ReadDescriptor closer(io, fd);
  // One byte past the size seen, so that reaching the end takes no growth.
  buffer.SetSize(0);
  buffer.Reserve(std::max(hint + 1, kFirstReadSize));
  const std::size_t filled =
      ReadToEnd(io, fd, path, buffer.data(), buffer.capacity(), [&](std::size_t capacity) {
        buffer.SetSize(buffer.capacity());
        buffer.Reserve(capacity);
        return buffer.data();
      });
  buffer.SetSize(filled);
}

}  // namespace core
