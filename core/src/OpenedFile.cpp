// Two kinds of lock on the same file, which the system keeps apart: writers
// queue on a record lock of the open file, and a reader's presence is a
// shared flock. A writer that holds the record lock is the only one that
// may test for the flock, so two writers never take each other for a
// reader.

#include "core/OpenedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "BackgroundClose.h"
#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/Messages.h"

namespace core {
namespace {

constexpr std::size_t kFirstReadSize = 64 * 1024;
// Each new attempt needs a save that replaced the file between the lock
// and its check; so many in a row mean something is wrong.
constexpr int kOpenAttempts = 100;
constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

[[noreturn]] void ThrowOpenError(const String& path) {
  throw EFOpenError(Format(messages::kCannotOpenFile, PathForMessage(path).c_str()));
}

bool Retrying(FileIo& io, int fd, int operation) {
  for (;;) {
    if (io.Flock(fd, operation) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Waits for the writers' record lock on the whole file.
bool LockForWriters(FileIo& io, int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  for (;;) {
    if (io.LockRecord(fd, F_OFD_SETLKW, &range) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The name still leads to the file `opened` describes.
bool StillTheSameFile(FileIo& io, const std::string& name, const struct stat& opened) {
  struct stat now {};
  return io.Stat(name.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
         now.st_ino == opened.st_ino;
}

// What a failed open leaves to say: nothing counts as a file there (no
// entry the system shows, or a directory), or something does that cannot be
// opened.
bool NothingThere(FileIo& io, const std::string& name) {
  struct stat st {};
  return io.Stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode);
}

enum class Attempt { kLocked, kAbsent, kReplaced };

// One open and lock; `fd` and `st` are the file's on kLocked.
Attempt TryOnce(FileIo& io, const String& path, const std::string& name,
                OpenedFile::Purpose purpose, int& fd, struct stat& st) {
  const bool change = purpose == OpenedFile::Purpose::kChange;
  // Non-blocking, so that a FIFO at the path cannot hold up the open; such
  // a file is refused right after. A change opens for writing where it may,
  // since only such an open takes the writers' record lock; a file this
  // process may not write cannot be saved either, and its lock only has to
  // keep the reader's presence visible.
  fd = change ? io.Open(name.c_str(), O_RDWR | kOpenFlags, 0) : -1;
  const bool writable = fd >= 0;
  if (fd < 0) fd = io.Open(name.c_str(), O_RDONLY | kOpenFlags, 0);
  if (fd < 0) {
    if (NothingThere(io, name)) return Attempt::kAbsent;
    ThrowOpenError(path);
  }
  auto refuse = [&](const char* format) {
    io.Close(fd);
    throw EFOpenError(Format(format, PathForMessage(path).c_str()));
  };
  if (io.Fstat(fd, &st) != 0) refuse(messages::kCannotOpenFile);
  if (S_ISDIR(st.st_mode)) {
    io.Close(fd);
    return Attempt::kAbsent;
  }
  if (!S_ISREG(st.st_mode)) refuse(messages::kCannotOpenFile);
  if (change && writable && !LockForWriters(io, fd)) refuse(messages::kCannotOpenFile);
  if (!change && !Retrying(io, fd, LOCK_SH | LOCK_NB)) refuse(messages::kCannotOpenFile);
  // A save may have put another file in this one's place meanwhile: a lock
  // on this one would guard a file nobody reads any more.
  if (!StillTheSameFile(io, name, st)) {
    io.Close(fd);
    return Attempt::kReplaced;
  }
  if (change && !Retrying(io, fd, LOCK_EX | LOCK_NB)) {
    refuse(errno == EWOULDBLOCK ? messages::kFileInUse : messages::kCannotOpenFile);
  }
  return Attempt::kLocked;
}

}  // namespace

std::unique_ptr<OpenedFile> OpenedFile::OpenIfPresent(const String& path, Purpose purpose) {
  FileIo& io = CurrentFileIo();
  const std::string name = ToSystemPath(path);
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    int fd = -1;
    struct stat st {};
    switch (TryOnce(io, path, name, purpose, fd, st)) {
      case Attempt::kLocked:
        return std::unique_ptr<OpenedFile>(
            new OpenedFile(path, fd, static_cast<std::uint64_t>(st.st_size)));
      case Attempt::kAbsent:
        return nullptr;
      case Attempt::kReplaced:
        break;
    }
  }
  ThrowOpenError(path);
}

OpenedFile::OpenedFile(const String& path, Purpose purpose) : path_(path), fd_(-1), size_(0) {
  std::unique_ptr<OpenedFile> opened = OpenIfPresent(path, purpose);
  if (!opened) ThrowOpenError(path);
  std::swap(fd_, opened->fd_);
  size_ = opened->size_;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) CurrentFileIo().Close(fd_);
}

void OpenedFile::CloseReplaced(std::unique_ptr<OpenedFile> file) {
  if (!file || !UsesSystemFileIo()) return;  // the destructor closes it here
  CloseInBackground(std::exchange(file->fd_, -1));
}

std::size_t OpenedFile::ReadUpTo(std::uint8_t* into, std::size_t size) {
  FileIo& io = CurrentFileIo();
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = io.Read(fd_, into + filled, size - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowOpenError(path_);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return filled;
}

const Bytes& OpenedFile::FirstBytes(std::size_t count) {
  if (!firstRead_) {
    firstRead_ = true;
    first_.resize(count);
    first_.resize(ReadUpTo(first_.data(), count));
  }
  return first_;
}

std::size_t OpenedFile::ReadRest(FileBuffer& buffer, std::size_t filled) {
  // The size seen at the open is only a hint: the file may grow meanwhile.
  for (;;) {
    if (filled == buffer.capacity()) {
      buffer.SetSize(filled);
      buffer.Reserve(buffer.capacity() * 2);
    }
    const std::size_t got = ReadUpTo(buffer.data() + filled, buffer.capacity() - filled);
    filled += got;
    if (filled < buffer.capacity()) break;
  }
  buffer.SetSize(filled);
  return filled;
}

OpenedFile::ReadPlace OpenedFile::ReadAll(std::uint8_t* room, std::size_t capacity,
                                          FileBuffer& buffer, std::size_t& size) {
  FirstBytes(0);
  const std::size_t head = first_.size();
  if (room != nullptr && size_ <= capacity && head <= capacity) {
    if (head != 0) std::memcpy(room, first_.data(), head);
    const std::size_t filled = head + ReadUpTo(room + head, capacity - head);
    std::uint8_t probe = 0;
    // Full: a byte more means the file has outgrown the room, and the rest
    // goes on in `buffer`.
    if (filled < capacity || ReadUpTo(&probe, 1) == 0) {
      size = filled;
      return ReadPlace::kRoom;
    }
    buffer.SetSize(0);
    buffer.Reserve(std::max(capacity + 1, kFirstReadSize) * 2);
    std::memcpy(buffer.data(), room, capacity);
    buffer.data()[capacity] = probe;
    size = ReadRest(buffer, capacity + 1);
    return ReadPlace::kBuffer;
  }
  // One byte past the size seen, so that reaching the end takes no growth.
  buffer.SetSize(0);
  buffer.Reserve(std::max<std::size_t>(size_ + 1, std::max(head, kFirstReadSize)));
  if (head != 0) std::memcpy(buffer.data(), first_.data(), head);
  size = ReadRest(buffer, head);
  return ReadPlace::kBuffer;
}

void OpenedFile::ReadAll(FileBuffer& buffer) {
  std::size_t size = 0;
  ReadAll(nullptr, 0, buffer, size);
}

Bytes OpenedFile::ReadAll() {
  FirstBytes(0);
  Bytes bytes(std::max<std::size_t>(size_ + 1, std::max(first_.size(), kFirstReadSize)));
  std::copy(first_.begin(), first_.end(), bytes.begin());
  std::size_t filled = first_.size();
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const std::size_t got = ReadUpTo(bytes.data() + filled, bytes.size() - filled);
    filled += got;
    if (filled < bytes.size()) break;
  }
  // No shrink_to_fit: it would copy the whole content once more into a
  // fresh allocation, for the sake of one spare byte.
  bytes.resize(filled);
  return bytes;
}

}  // namespace core
