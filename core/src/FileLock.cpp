// The advisory locks between the program and the tool. Two kinds of lock
// on the same file, which the system keeps apart: writers queue on a
// record lock of the open file (fcntl), and the program's presence is a
// shared flock. A writer that holds the record lock is the only one that
// may test for the flock, so two writers never take each other for the
// program.

#include "core/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "core/Exceptions.h"
#include "core/Messages.h"

namespace core {
namespace {

struct HeldFile {
  dev_t device;
  ino_t inode;
};

std::mutex heldMutex;
std::vector<HeldFile>& HeldFiles() {  // guarded by heldMutex
  static std::vector<HeldFile> files;
  return files;
}

int OpenForLock(const String& path) {
  return ::open(ToSystemPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

int Retrying(int (*call)(int, int), int fd, int operation) {
  for (;;) {
    if (call(fd, operation) == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

// Waits for the writers' record lock on the whole file.
bool LockForWriters(int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLKW, &range) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The entry at `path` is still the file `fd` has open.
bool StillTheSameFile(int fd, const String& path, struct stat& st) {
  struct stat now {};
  return ::fstat(fd, &st) == 0 && ::stat(ToSystemPath(path).c_str(), &now) == 0 &&
         now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

[[noreturn]] void ThrowCannotLock(const String& path) {
  throw EFOpenError(Format(messages::kCannotOpenFile, PathForMessage(path).c_str()));
}

}  // namespace

std::unique_ptr<SharedFileLock> SharedFileLock::TryAcquire(const String& path) {
  const int fd = OpenForLock(path);
  if (fd < 0) return nullptr;
  if (Retrying(::flock, fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SharedFileLock>(new SharedFileLock(fd));
}

SharedFileLock::~SharedFileLock() { ::close(fd_); }

ExclusiveFileLock::ExclusiveFileLock(const String& path) {
  for (;;) {
    int fd = ::open(ToSystemPath(path).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A file this process may not write cannot be saved either; its lock
    // only has to keep the program's presence visible.
    const bool writable = fd >= 0;
    if (!writable) fd = OpenForLock(path);
    if (fd < 0) {
      if (errno == ENOENT) return;  // Nothing to protect; the read reports it.
      ThrowCannotLock(path);
    }
    struct stat st {};
    if (writable && !LockForWriters(fd)) {
      ::close(fd);
      ThrowCannotLock(path);
    }
    // Another writer may have replaced the file while this one waited:
    // its lock then guards a file nobody reads any more.
    if (!StillTheSameFile(fd, path, st)) {
      ::close(fd);
      continue;
    }
    if (Retrying(::flock, fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) {
        throw EFOpenError(Format(messages::kFileInUse, PathForMessage(path).c_str()));
      }
      ThrowCannotLock(path);
    }
    fd_ = fd;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    std::lock_guard<std::mutex> lock(heldMutex);
    HeldFiles().push_back({device_, inode_});
    return;
  }
}

ExclusiveFileLock::~ExclusiveFileLock() {
  if (fd_ < 0) return;
  {
    std::lock_guard<std::mutex> lock(heldMutex);
    std::vector<HeldFile>& files = HeldFiles();
    for (auto it = files.begin(); it != files.end(); ++it) {
      if (it->device == device_ && it->inode == inode_) {
        files.erase(it);
        break;
      }
    }
  }
  ::close(fd_);
}

bool ExclusiveFileLock::HeldByThisProcess(const struct stat& st) {
  std::lock_guard<std::mutex> lock(heldMutex);
  for (const HeldFile& file : HeldFiles()) {
    if (file.device == st.st_dev && file.inode == st.st_ino) return true;
  }
  return false;
}

}  // namespace core
