// Replacing a file's content so that at every moment, a crash or a power
// cut included, the path holds either the old content or the new one:
// a new file is written beside the old one, flushed, and renamed over it;
// then the folder is flushed so that the rename itself is durable.
//
// Two things keep the command short without changing a step: the kernel is
// told to start writing each stretch out as soon as it is written, so the
// flush waits for little; and the old file's cached pages, which the kernel
// frees when the rename drops the last name of the old file, are freed on a
// thread of their own, by holding the old file open across the rename.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/StaleTemps.h"

namespace core {
namespace {

// Large files go out in several writes, each of a size every file system
// takes in one go.
constexpr std::size_t kWriteChunk = 1 << 20;
// After this many bytes written, their write-back is started, so that the
// flush at the end waits for little. Small enough that a file of a few
// megabytes overlaps too; larger steps gained nothing for larger files
// (measured on the engine benchmark's command cycle; bench/README.md).
constexpr std::size_t kWriteBackStep = 1 << 20;
constexpr int kTemporaryNameAttempts = 100;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void ThrowCreateError(const String& path) {
  throw EFCreateError(Format(messages::kCannotCreateFile, PathForMessage(path).c_str()));
}

[[noreturn]] void ThrowWriteError(const char* format, const String& path, int error) {
  throw EWriteError(Format(format, PathForMessage(path).c_str(), std::strerror(error)));
}

// Creates a new, unique file beside `target`; returns its descriptor, or -1.
int CreateTemporary(FileIo& io, const std::string& target, mode_t mode, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    name = TemporaryNameFor(target, static_cast<long>(getpid()), counter++);
    int fd = io.Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// How far a file's write-back has been started.
struct WriteBack {
  std::size_t written = 0;
  std::size_t started = 0;
};

// The flush step: once enough bytes are written past the last start, their
// write-back is started, so that the flush at the end waits for little.
void StartWriteBackStep(FileIo& io, int fd, WriteBack& progress) {
  if (progress.written - progress.started < kWriteBackStep) return;
  io.StartWriteBack(fd, static_cast<off_t>(progress.started),
                    static_cast<off_t>(progress.written - progress.started));
  progress.started = progress.written;
}

// Writes every byte, going on after short writes and interruptions.
// Returns 0, or the errno of the write that failed.
int WriteAll(FileIo& io, int fd, const std::uint8_t* data, std::size_t size, WriteBack& progress) {
  while (size > 0) {
    ssize_t n = io.Write(fd, data, std::min(size, kWriteChunk));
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

// The old file, held open across the rename so that freeing its pages
// happens when this closes it, away from the caller. Only a hint: when the
// old file cannot be opened, the rename frees the pages as it would anyway.
// Opened past the I/O seam on purpose: it reads and writes nothing.
class OldFileHold {
 public:
  explicit OldFileHold(const std::string& target)
      : fd_(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)) {}
  ~OldFileHold() {
    if (fd_ >= 0) ::close(fd_);
  }
  OldFileHold(const OldFileHold&) = delete;
  OldFileHold& operator=(const OldFileHold&) = delete;

  // After the rename: the last close of the old file, on a thread of its own.
  void ReleaseInBackground() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    try {
      std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
      ::close(fd);  // no thread to spare: close here
    }
  }

 private:
  int fd_;
};

// Makes the rename durable. It has already happened, so the path holds the
// new content; a failure here only means it might not survive a power cut.
void FlushFolder(FileIo& io, const std::string& folder, const String& path) {
  int fd = io.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) ThrowWriteError(messages::kCannotFlushFolder, path, errno);
  // EINVAL: the file system has no way to flush a folder, so nothing to do.
  if (io.Fsync(fd) != 0 && errno != EINVAL) {
    int error = errno;
    io.Close(fd);
    ThrowWriteError(messages::kCannotFlushFolder, path, error);
  }
  if (io.Close(fd) != 0) ThrowWriteError(messages::kCannotFlushFolder, path, errno);
}

}  // namespace

struct ReplacingFile::State {
  FileIo& io = CurrentFileIo();
  String path;
  std::string target;     // the file replaced: the path with its links followed
  std::string temporary;  // the new file beside it
  std::optional<mode_t> keptMode;
  int fd = -1;
  WriteBack progress;

  // Until the rename, every failure removes the new file and leaves the
  // old one as it was. `error` is taken before the clean-up can change
  // errno.
  [[noreturn]] void Fail(const char* format, int error) {
    if (fd >= 0) io.Close(fd);
    fd = -1;
    io.Unlink(temporary.c_str());
    ThrowWriteError(format, path, error);
  }
};

ReplacingFile::ReplacingFile(const String& path) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.path = path;
  s.target = ToSystemPath(path);
  if (!ResolveSaveTarget(s.target)) ThrowCreateError(path);

  // Refuse before anything is touched. No write bit at all is read-only even
  // for the superuser, who would otherwise be let through.
  struct stat st {};
  if (s.io.Stat(s.target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || (st.st_mode & kAnyWriteBit) == 0) ThrowCreateError(path);
    if (s.io.Access(s.target.c_str(), W_OK) != 0) ThrowCreateError(path);
    s.keptMode = st.st_mode & kPermissionBits;
  } else if (errno != ENOENT) {
    ThrowCreateError(path);
  }

  s.fd = CreateTemporary(s.io, s.target, s.keptMode ? S_IRUSR | S_IWUSR : 0666, s.temporary);
  if (s.fd < 0) ThrowCreateError(path);
  if (s.keptMode && s.io.Fchmod(s.fd, *s.keptMode) != 0) s.Fail(messages::kCannotWriteFile, errno);
}

ReplacingFile::~ReplacingFile() {
  if (state_->fd < 0) return;
  state_->io.Close(state_->fd);
  state_->io.Unlink(state_->temporary.c_str());
}

void ReplacingFile::Write(const std::uint8_t* data, std::size_t size) {
  State& s = *state_;
  if (s.fd < 0) throw std::logic_error("ReplacingFile::Write after the end");
  if (int error = WriteAll(s.io, s.fd, data, size, s.progress)) {
    s.Fail(messages::kCannotWriteFile, error);
  }
}

void ReplacingFile::Commit() {
  State& s = *state_;
  if (s.fd < 0) throw std::logic_error("ReplacingFile::Commit after the end");
  FileIo& io = s.io;
  if (io.Fsync(s.fd) != 0) s.Fail(messages::kCannotWriteFile, errno);
  const int fd = s.fd;
  s.fd = -1;  // Closed even when close reports an error.
  if (io.Close(fd) != 0) s.Fail(messages::kCannotWriteFile, errno);
  std::optional<OldFileHold> old;
  if (s.keptMode) old.emplace(s.target);
  if (io.Rename(s.temporary.c_str(), s.target.c_str()) != 0) {
    s.Fail(messages::kCannotReplaceFile, errno);
  }
  if (old) old->ReleaseInBackground();
  FlushFolder(io, FolderToOpen(s.target), s.path);
  // The files that killed saves of this file left behind go with this one.
  RemoveStaleTemporaries(s.target);
}

const std::string& ReplacingFile::TemporaryName() const { return state_->temporary; }

void ReplaceFile(const String& path, const Bytes& bytes) {
  ReplaceFile(path, bytes.data(), bytes.size());
}

void ReplaceFile(const String& path, const std::uint8_t* data, std::size_t size) {
  ReplacingFile file(path);
  file.Write(data, size);
  file.Commit();
}

}  // namespace core
