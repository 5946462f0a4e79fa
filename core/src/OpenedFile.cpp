// Two kinds of lock on the same file, which the system keeps apart: writers
// queue on a record lock of the open file, and a reader's presence is a
// shared flock. A writer that holds the record lock is the only one that
// may test for the flock, so two writers never take each other for a
// reader. A holder also takes a record lock of its own, on a range far past
// any data and apart from the writers' one, which only holders take: two
// holders exclude each other there, and neither waits for the other.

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
// The holders' range starts here; the writers' range is everything before.
// Record locks may lie past the end of a file, and no file gets this long.
constexpr off_t kHolderRangeStart = off_t{1} << 62;

[[noreturn]] void ThrowOpenError(const String& path) {
  throw EFOpenError(Format(messages::kCannotOpenFile, PathForMessage(path).c_str()));
}

// A replace's failures are those of a save that cannot create its file,
// but for the file's being in use; the others' are EFOpenError.
[[noreturn]] void ThrowRefusal(OpenedFile::Purpose purpose, const char* format,
                               const String& path) {
  if (purpose == OpenedFile::Purpose::kReplace && format != messages::kFileInUse) {
    throw EFCreateError(Format(messages::kCannotCreateFile, PathForMessage(path).c_str()));
  }
  throw EFOpenError(Format(format, PathForMessage(path).c_str()));
}

bool Retrying(FileIo& io, int fd, int operation) {
  for (;;) {
    if (io.Flock(fd, operation) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool RecordLock(FileIo& io, int fd, int command, struct flock& range) {
  for (;;) {
    if (io.LockRecord(fd, command, &range) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Waits for the writers' record lock.
bool LockForWriters(FileIo& io, int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_len = kHolderRangeStart;
  return RecordLock(io, fd, F_OFD_SETLKW, range);
}

// Takes the holders' range without waiting; false while another holder has
// it. An exclusive record lock needs a descriptor open for writing; one
// that is not (a file this process may only read) takes the range shared
// and then looks for anyone else on it, so that two such holders that come
// at the same moment may both be refused, but never both let in.
bool LockForHolder(FileIo& io, int fd, bool writable) {
  struct flock range {};
  range.l_type = writable ? F_WRLCK : F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kHolderRangeStart;
  range.l_len = 1;
  if (!RecordLock(io, fd, F_OFD_SETLK, range)) return false;
  if (writable) return true;
  struct flock other = range;
  other.l_type = F_WRLCK;
  other.l_pid = 0;
  return RecordLock(io, fd, F_OFD_GETLK, other) && other.l_type == F_UNLCK;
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
  const bool replace = purpose == OpenedFile::Purpose::kReplace;
  const bool change = purpose == OpenedFile::Purpose::kChange || replace;
  const bool hold = purpose == OpenedFile::Purpose::kHold;
  // Non-blocking, so that a FIFO at the path cannot hold up the open; such
  // a file is refused right after. A change or a hold opens for writing
  // where it may, since only such an open takes an exclusive record lock; a
  // file this process may not write cannot be saved either, and its lock
  // only has to keep the reader's presence visible.
  fd = change || hold ? io.Open(name.c_str(), O_RDWR | kOpenFlags, 0) : -1;
  const bool writable = fd >= 0;
  // A replace that cannot open the file for writing could not keep its
  // writers' lock either.
  if (fd < 0 && !replace) fd = io.Open(name.c_str(), O_RDONLY | kOpenFlags, 0);
  if (fd < 0) {
    if (NothingThere(io, name)) return Attempt::kAbsent;
    ThrowRefusal(purpose, messages::kCannotOpenFile, path);
  }
  auto refuse = [&](const char* format) {
    io.Close(fd);
    ThrowRefusal(purpose, format, path);
  };
  if (io.Fstat(fd, &st) != 0) refuse(messages::kCannotOpenFile);
  if (S_ISDIR(st.st_mode)) {
    io.Close(fd);
    return Attempt::kAbsent;
  }
  if (!S_ISREG(st.st_mode)) refuse(messages::kCannotOpenFile);
  if (change && writable && !LockForWriters(io, fd)) refuse(messages::kCannotOpenFile);
  if (!change && !Retrying(io, fd, LOCK_SH | LOCK_NB)) refuse(messages::kCannotOpenFile);
  if (hold && !LockForHolder(io, fd, writable)) refuse(messages::kCannotOpenFile);
  // A save may have put another file in this one's place meanwhile: a lock
  // on this one would guard a file nobody reads any more.
  struct stat now {};
  const bool looked = io.Stat(name.c_str(), &now) == 0;
  // A replace does not take a failed look for a save in between: its
  // refusal is the one safe answer.
  if (replace && !looked) refuse(messages::kCannotOpenFile);
  if (!looked || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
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
  ThrowRefusal(purpose, messages::kCannotOpenFile, path);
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

std::optional<bool> OpenedFile::IsFileAt(const std::string& systemPath) const {
  FileIo& io = CurrentFileIo();
  struct stat opened {};
  struct stat now {};
  if (io.Fstat(fd_, &opened) != 0 || io.Stat(systemPath.c_str(), &now) != 0) return std::nullopt;
  return now.st_dev == opened.st_dev && now.st_ino == opened.st_ino;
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
