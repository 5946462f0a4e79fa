#pragma once
// ReadTimer: a file seam that passes every call on and notes when the read
// of one file begins (its first open for reading) and ends (the close of
// that descriptor). The bench installs it to split the file read out of the
// dataset's open, since the open itself offers no finer clock.

#include <chrono>
#include <string>

#include "core/FileIo.h"

namespace cdstool {

class ReadTimer : public core::FileIo {
 public:
  using Clock = std::chrono::steady_clock;

  // Watches reads of files whose name (the last path part) is `fileName`.
  explicit ReadTimer(std::string fileName);

  // Forgets the last read; the next one is timed.
  void Reset();
  // Milliseconds the last timed read took, from the open to the close; 0
  // when none was seen.
  double LastReadMs() const;

  int Open(const char* path, int flags, mode_t mode) override;
  int Close(int fd) override;

 private:
  std::string fileName_;
  int fd_ = -1;
  bool done_ = false;
  Clock::time_point start_;
  Clock::time_point end_;
};

// Installs a seam for the lifetime of the object.
class ScopedFileIo {
 public:
  explicit ScopedFileIo(core::FileIo& io) { core::SetFileIo(&io); }
  ~ScopedFileIo() { core::SetFileIo(nullptr); }
  ScopedFileIo(const ScopedFileIo&) = delete;
  ScopedFileIo& operator=(const ScopedFileIo&) = delete;
};

}  // namespace cdstool
