#pragma once
// Advisory locks by which the program and the tool see each other's use of
// a dataset file. The program holds a shared lock on its file from a
// completed open until the close; it never waits for one, so a lock held
// elsewhere can only make it go without. A writer that changes a file
// outside the program (the tool) holds an exclusive lock across its whole
// read-modify-write: it waits for other such writers and refuses a file the
// program holds. Locks belong to the open file, so a process that dies
// leaves none behind.

#include <sys/stat.h>

#include <memory>

#include "core/String.h"

namespace core {

class SharedFileLock {
 public:
  // The lock on the file now at `path`, taken without waiting; null when
  // there is no such file or another writer has it locked.
  static std::unique_ptr<SharedFileLock> TryAcquire(const String& path);
  ~SharedFileLock();
  SharedFileLock(const SharedFileLock&) = delete;
  SharedFileLock& operator=(const SharedFileLock&) = delete;

 private:
  explicit SharedFileLock(int fd) : fd_(fd) {}
  int fd_;
};

class ExclusiveFileLock {
 public:
  // Locks the file at `path` (nothing when there is none): waits while
  // another writer holds it, then throws EFOpenError "Cannot change file
  // %s: it is open in another program" when a shared lock is held on it.
  // A file replaced while waiting is locked afresh under its new content.
  explicit ExclusiveFileLock(const String& path);
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  // True when this process holds an exclusive lock on the file `st`
  // describes, so that its own reads need no lock of their own.
  static bool HeldByThisProcess(const struct stat& st);

 private:
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace core
