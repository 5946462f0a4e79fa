#pragma once
// The I/O seam: every system call of a file read, a file's locks and a
// file save (the sweep of stale temporary files included), and the tool's
// own reads, writes and scratch folders, go through one FileIo object, so
// tests can fail, log or count each step in-process. The
// default object calls the system directly. Only the holds that free a
// replaced file's pages on a thread of their own pass by it; they read and
// write nothing.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace core {

// Each method mirrors its POSIX call: it returns what the call returns and
// leaves errno set on failure.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, std::size_t size);
  virtual ssize_t Write(int fd, const void* buffer, std::size_t size);
  virtual int Fsync(int fd);
  // sync_file_range with SYNC_FILE_RANGE_WRITE: starts writing a range out
  // without waiting, so that the flush after it has less to wait for. Only a
  // hint: the flush still decides.
  virtual int StartWriteBack(int fd, off_t offset, off_t size);
  // Gives a replacement file the permission bits of the file it replaces.
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Close(int fd);
  // lseek: where the next read of `fd` starts.
  virtual off_t Seek(int fd, off_t offset, int whence);
  virtual int Rename(const char* from, const char* to);
  // renameat2 with RENAME_NOREPLACE: fails with EEXIST when `to` exists.
  virtual int RenameNoReplace(const char* from, const char* to);
  virtual int Link(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int Stat(const char* path, struct stat* out);
  virtual int Lstat(const char* path, struct stat* out);
  // faccessat with AT_EACCESS: may this process write the file?
  virtual int Access(const char* path, int mode);
  virtual int Fstat(int fd, struct stat* out);
  virtual int Flock(int fd, int operation);
  // fcntl with a record-lock command (F_OFD_SETLKW and the like).
  virtual int LockRecord(int fd, int command, struct flock* range);
  // getdents64: the next entries of an open folder.
  virtual ssize_t ReadFolder(int fd, void* buffer, std::size_t size);
  virtual ssize_t Readlink(const char* path, char* buffer, std::size_t size);
  // mkdtemp: a new folder named after `pattern`, whose XXXXXX it fills in.
  virtual char* MakeTemporaryFolder(char* pattern);
};

// The object in force; never null.
FileIo& CurrentFileIo();
// Test seam: installs `io` (not owned; must outlive its use); nullptr
// restores the POSIX one.
void SetFileIo(FileIo* io);
// True when no test has installed an object of its own.
bool UsesSystemFileIo();

}  // namespace core
