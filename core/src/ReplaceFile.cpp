// Replacing a file's content so that at every moment, a crash or a power
// cut included, the path holds either the old content or the new one:
// a new file is written beside the old one, flushed, and renamed over it;
// then the folder is flushed so that the rename itself is durable.
//
// How the bytes go out, without changing a step, is WriteBack.h's.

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

#include "SaveSteps.h"
#include "WriteBack.h"
#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/OpenedFile.h"
#include "core/Paths.h"
#include "core/StaleTemps.h"

namespace core {
namespace {

constexpr int kTemporaryNameAttempts = 100;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void ThrowCreateError(const String& path) {
  throw EFCreateError(Format(messages::kCannotCreateFile, PathForMessage(path).c_str()));
}

[[noreturn]] void ThrowWriteError(const char* format, const String& path, int error) {
  throw EWriteError(Format(format, PathForMessage(path).c_str(), std::strerror(error)));
}

}  // namespace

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

SaveRefusal WhyNoSaveAt(const std::string& path, bool folderToo) {
  FileIo& io = CurrentFileIo();
  struct stat st {};
  if (io.Stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {SaveRefusal::kDirectory, EISDIR};
    if (!S_ISREG(st.st_mode)) return {SaveRefusal::kNotRegularFile, 0};
    // No write bit at all is read-only even for the superuser, who would
    // otherwise be let through.
    if ((st.st_mode & kAnyWriteBit) == 0) return {SaveRefusal::kReadOnly, EACCES};
    if (io.Access(path.c_str(), W_OK) != 0) return {SaveRefusal::kReadOnly, errno};
  } else if (errno != ENOENT) {
    return {SaveRefusal::kSystem, errno};
  }
  if (folderToo && io.Access(FolderToOpen(path).c_str(), W_OK | X_OK) != 0) {
    return {SaveRefusal::kSystem, errno};
  }
  return {};
}

struct ReplacingFile::State {
  FileIo& io = CurrentFileIo();
  String path;
  std::string target;     // the file replaced: the path with its links followed
  std::string temporary;  // the new file beside it
  std::optional<mode_t> keptMode;
  int fd = -1;
  WriteBackProgress progress;
  // Held from before the first write, so that its cache goes to the new
  // bytes; none for a new file.
  std::optional<ReplacedFile> old;
  // The writers' lock on the file replaced, taken here unless the caller
  // holds the file already; none for a new file.
  std::unique_ptr<OpenedFile> lock;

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

ReplacingFile::ReplacingFile(const String& path) : ReplacingFile(path, nullptr) {}

ReplacingFile::ReplacingFile(const String& path, const OpenedFile* held)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.path = path;
  s.target = ToSystemPath(path);
  if (!ResolveSaveTarget(s.target)) ThrowCreateError(path);

  // Refuse before anything is touched.
  if (WhyNoSaveAt(s.target, /*folderToo=*/false)) ThrowCreateError(path);
  struct stat st {};
  if (s.io.Stat(s.target.c_str(), &st) == 0) {
    s.keptMode = st.st_mode & kPermissionBits;
  } else if (errno != ENOENT) {
    ThrowCreateError(path);
  }

  // A file that exists is only replaced under the writers' lock, so that
  // no writer of ours replaces a file another program holds; a caller's
  // own hold of it counts.
  if (s.keptMode) {
    // A held file the system cannot compare is refused: queuing for the
    // lock would wait on the caller's own hold for ever.
    const std::optional<bool> heldHere =
        held == nullptr ? std::optional<bool>(false) : held->IsFileAt(s.target);
    if (!heldHere) ThrowCreateError(path);
    if (!*heldHere) s.lock = OpenedFile::OpenIfPresent(path, OpenedFile::Purpose::kReplace);
  }
  if (s.keptMode) s.old.emplace(s.target);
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
  if (int error = WriteReplacement(s.io, s.fd, data, size, s.progress, s.old ? &*s.old : nullptr)) {
    s.Fail(messages::kCannotWriteFile, error);
  }
}

void ReplacingFile::Commit() {
  State& s = *state_;
  if (s.fd < 0) throw std::logic_error("ReplacingFile::Commit after the end");
  FileIo& io = s.io;
  if (s.old) s.old->DropCache(static_cast<off_t>(s.progress.written), 0);  // a longer old file
  if (io.Fsync(s.fd) != 0) s.Fail(messages::kCannotWriteFile, errno);
  const int fd = s.fd;
  s.fd = -1;  // Closed even when close reports an error.
  if (io.Close(fd) != 0) s.Fail(messages::kCannotWriteFile, errno);
  if (io.Rename(s.temporary.c_str(), s.target.c_str()) != 0) {
    s.Fail(messages::kCannotReplaceFile, errno);
  }
  FlushFolder(io, FolderToOpen(s.target), s.path);
  // The files that killed saves of this file left behind go with this one.
  RemoveStaleTemporaries(s.target);
  // The lock goes last and on the spot, so that an open that found the
  // replaced file just before the rename sees it free and follows the name;
  // the replaced file's pages go after it, with its last close, on a thread
  // of their own.
  s.lock.reset();
  if (s.old) s.old->ReleaseInBackground();
}

const std::string& ReplacingFile::TemporaryName() const { return state_->temporary; }

void ReplaceFile(const String& path, const Bytes& bytes) {
  ReplaceFile(path, bytes.data(), bytes.size());
}

void ReplaceFile(const String& path, const std::uint8_t* data, std::size_t size) {
  ReplaceFile(path, nullptr, data, size);
}

void ReplaceFile(const String& path, const OpenedFile* held, const std::uint8_t* data,
                 std::size_t size) {
  ReplacingFile file(path, held);
  file.Write(data, size);
  file.Commit();
}

}  // namespace core
