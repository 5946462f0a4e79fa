// Replacing a file's content so that at every moment, a crash or a power
// cut included, the path holds either the old content or the new one:
// a new file is written beside the old one, flushed, and renamed over it;
// then the folder is flushed so that the rename itself is durable.
//
// How the bytes go out, without changing a step, is WriteBack.h's.

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "WriteBack.h"
#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/StaleTemps.h"

namespace core {
namespace {

constexpr int kMaxLinkDepth = 40;
constexpr int kTemporaryNameAttempts = 100;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void ThrowCreateError(const String& path) {
  throw EFCreateError(Format(messages::kCannotCreateFile, PathForMessage(path).c_str()));
}

[[noreturn]] void ThrowWriteError(const char* format, const String& path, int error) {
  throw EWriteError(Format(format, PathForMessage(path).c_str(), std::strerror(error)));
}

// The folder part of a system path, with its final "/"; empty for a bare name.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links to the file whose content is to be replaced, so
// the link itself stays a link. False on a loop or an unreadable link.
bool ResolveLinks(FileIo& io, std::string& path) {
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    char buffer[PATH_MAX];
    ssize_t n = io.Readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) return errno == EINVAL || errno == ENOENT;  // Not a link, or nothing there.
    if (n == 0 || static_cast<std::size_t>(n) == sizeof buffer) return false;
    std::string link(buffer, static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : FolderOf(path) + link;
  }
  return false;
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

// Makes the rename durable. It has already happened, so the path holds the
// new content; a failure here only means it might not survive a power cut.
void FlushFolder(FileIo& io, const std::string& folder, const String& path) {
  int fd = io.Open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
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

void ReplaceFile(const String& path, const Bytes& bytes) {
  ReplaceFile(path, bytes.data(), bytes.size());
}

void ReplaceFile(const String& path, const std::uint8_t* data, std::size_t size) {
  FileIo& io = CurrentFileIo();
  std::string target = ToSystemPath(path);
  if (!ResolveLinks(io, target)) ThrowCreateError(path);

  // Refuse before anything is touched. No write bit at all is read-only even
  // for the superuser, who would otherwise be let through.
  std::optional<mode_t> keptMode;
  struct stat st {};
  if (io.Stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || (st.st_mode & kAnyWriteBit) == 0) ThrowCreateError(path);
    if (io.Access(target.c_str(), W_OK) != 0) ThrowCreateError(path);
    keptMode = st.st_mode & kPermissionBits;
  } else if (errno != ENOENT) {
    ThrowCreateError(path);
  }

  // Held from before the write, so that its cache goes to the new bytes.
  ReplacedFile old(keptMode ? target : std::string());
  std::string temporary;
  int fd = CreateTemporary(io, target, keptMode ? S_IRUSR | S_IWUSR : 0666, temporary);
  if (fd < 0) ThrowCreateError(path);

  // Until the rename, every failure removes the new file and leaves the old
  // one as it was. `error` is taken before the clean-up can change errno.
  bool open = true;
  auto fail = [&](const char* format, int error) {
    if (open) io.Close(fd);
    io.Unlink(temporary.c_str());
    ThrowWriteError(format, path, error);
  };
  if (keptMode && io.Fchmod(fd, *keptMode) != 0) fail(messages::kCannotWriteFile, errno);
  if (int error = WriteReplacement(io, fd, data, size, old)) {
    fail(messages::kCannotWriteFile, error);
  }
  if (io.Fsync(fd) != 0) fail(messages::kCannotWriteFile, errno);
  open = false;  // Closed even when close reports an error.
  if (io.Close(fd) != 0) fail(messages::kCannotWriteFile, errno);
  if (io.Rename(temporary.c_str(), target.c_str()) != 0) {
    fail(messages::kCannotReplaceFile, errno);
  }
  old.ReleaseInBackground();
  FlushFolder(io, FolderOf(target), path);
  // The files that killed saves of this file left behind go with this one.
  RemoveStaleTemporaries(target);
}

}  // namespace core
