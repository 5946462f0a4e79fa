/*
 * Passes each file operation straight to the matching Linux call, so the result and errno, EINTR
 * included, reach the caller untouched. Callers fetch the object through CurrentFileIo, which
 * prefers an installed replacement to the built-in one.
 */
#include "core/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace core {
namespace {

FileIo*& InstalledFileIo() {
  static FileIo* io = nullptr;
  return io;
}

}  // namespace

int FileIo::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileIo::Read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t FileIo::Write(int fd, const void* buffer, std::size_t size) {
  return ::write(fd, buffer, size);
}
int FileIo::Fsync(int fd) { return ::fsync(fd); }
// Starts writing dirty pages without waiting for them and flushes no metadata, so durability still
// needs Fsync.
int FileIo::StartWriteBack(int fd, off_t offset, off_t size) {
  return ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}
int FileIo::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileIo::Close(int fd) { return ::close(fd); }
off_t FileIo::Seek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
int FileIo::Rename(const char* from, const char* to) { return ::rename(from, to); }
// Fails with EEXIST when `to` exists; EINVAL or ENOSYS sends CreatingFile to its hard-link
// fallback.
int FileIo::RenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int FileIo::Link(const char* from, const char* to) { return ::link(from, to); }
int FileIo::Unlink(const char* path) { return ::unlink(path); }
int FileIo::Stat(const char* path, struct stat* out) { return ::stat(path, out); }
// AT_EACCESS tests the effective user and group, as an open would; plain access() tests the real
// ones.
int FileIo::Access(const char* path, int mode) {
  return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}
int FileIo::Lstat(const char* path, struct stat* out) { return ::lstat(path, out); }
int FileIo::Fstat(int fd, struct stat* out) { return ::fstat(fd, out); }
int FileIo::Flock(int fd, int operation) { return ::flock(fd, operation); }
int FileIo::LockRecord(int fd, int command, struct flock* range) {
  return ::fcntl(fd, command, range);
}
ssize_t FileIo::ReadFolder(int fd, void* buffer, std::size_t size) {
  return ::getdents64(fd, buffer, size);
}
// The result is not null-terminated, and a longer target is silently cut to `size`.
ssize_t FileIo::Readlink(const char* path, char* buffer, std::size_t size) {
  return ::readlink(path, buffer, size);
}
char* FileIo::MakeTemporaryFolder(char* pattern) { return ::mkdtemp(pattern); }

FileIo& CurrentFileIo() {
  static FileIo posix;
  FileIo* installed = InstalledFileIo();
  return installed ? *installed : posix;
}

// Keeps only the pointer, so `io` must outlive its use; null restores the system calls.
void SetFileIo(FileIo* io) { InstalledFileIo() = io; }

// OpenedFile::CloseReplaced asks this first, since its background close bypasses any installed
// object.
bool UsesSystemFileIo() { return InstalledFileIo() == nullptr; }

}  // namespace core
