#pragma once
// FileIo objects for the save tests: each asks Before() ahead of every call,
// so a test can count the calls of a save, fail the n-th one, or kill the
// process at it.

#include <cstddef>
#include <limits>
#include <vector>

#include "core/FileIo.h"

namespace reliability {

enum class Call {
  kOpen,
  kRead,
  kWrite,
  kFsync,
  kFchmod,
  kClose,
  kRename,
  kUnlink,
  kStat,
  kAccess,
  kFstat,
  kFlock,
  kReadlink,
  kLstat,
  kLockRecord,
  kReadFolder
};

const char* CallName(Call call);

class InterceptingIo : public core::FileIo {
 public:
  // Writes pass at most `maxWrite` bytes per call, so that a small save
  // makes several writes.
  explicit InterceptingIo(std::size_t maxWrite = std::numeric_limits<std::size_t>::max())
      : maxWrite_(maxWrite) {}

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, std::size_t size) override;
  ssize_t Write(int fd, const void* buffer, std::size_t size) override;
  int Fsync(int fd) override;
  int Fchmod(int fd, mode_t mode) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int Unlink(const char* path) override;
  int Stat(const char* path, struct stat* out) override;
  int Access(const char* path, int mode) override;
  int Fstat(int fd, struct stat* out) override;
  int Flock(int fd, int operation) override;
  ssize_t Readlink(const char* path, char* buffer, std::size_t size) override;
  int Lstat(const char* path, struct stat* out) override;
  int LockRecord(int fd, int command, struct flock* range) override;
  ssize_t ReadFolder(int fd, void* buffer, std::size_t size) override;

 protected:
  // Called before each call: 0 lets the real call run, an errno fails it.
  virtual int Before(Call call) = 0;

 private:
  std::size_t maxWrite_;
};

// Records the kind of every call.
class RecordingIo : public InterceptingIo {
 public:
  using InterceptingIo::InterceptingIo;
  const std::vector<Call>& calls() const { return calls_; }

 protected:
  int Before(Call call) override {
    calls_.push_back(call);
    return 0;
  }

 private:
  std::vector<Call> calls_;
};

// Fails call number `n` (from 1) with `error`; when `fromThereOn`, every
// later call too, except the removal of the temporary file (see
// SaveFaultTest for why).
class FailingIo : public InterceptingIo {
 public:
  FailingIo(std::size_t n, int error, bool fromThereOn, std::size_t maxWrite)
      : InterceptingIo(maxWrite), n_(n), error_(error), fromThereOn_(fromThereOn) {}
  bool injected() const { return injected_; }
  void failUnlinkToo() { failUnlink_ = true; }

 protected:
  int Before(Call call) override {
    ++count_;
    bool fail =
        count_ == n_ || (fromThereOn_ && count_ > n_ && (call != Call::kUnlink || failUnlink_));
    injected_ = injected_ || fail;
    return fail ? error_ : 0;
  }

 private:
  std::size_t n_;
  int error_;
  bool fromThereOn_;
  bool failUnlink_ = false;
  std::size_t count_ = 0;
  bool injected_ = false;
};

// Kills its own process with SIGKILL at the start of call number `n`.
class KillingIo : public InterceptingIo {
 public:
  KillingIo(std::size_t n, std::size_t maxWrite) : InterceptingIo(maxWrite), n_(n) {}

 protected:
  int Before(Call call) override;

 private:
  std::size_t n_;
  std::size_t count_ = 0;
};

}  // namespace reliability
