/*
 * Opens an input once and keeps its first bytes, so that its kind can be told before any pass
 * reads it. An open that fails is remembered rather than thrown, and Fd() throws it later; Size()
 * and Rewind() go through Fd() and so throw it too.
 */
#include "files/OpenedInput.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "ToolError.h"
#include "core/FileIo.h"

namespace cdstool {

OpenedInput::OpenedInput(const std::string& path, const std::string& shown)
    : shown_(shown), fd_(core::CurrentFileIo().Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0)) {
  if (fd_ < 0) {
    // Kept because later calls may change errno before Fd() reports it.
    openError_ = errno;
    return;
  }
  core::FileIo& io = core::CurrentFileIo();
  head_.resize(kHeadSize);
  std::size_t filled = 0;
  while (filled < head_.size()) {
    const ssize_t n = io.Read(fd_, head_.data() + filled, head_.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a failed read shows again, and is reported, in the passes
    filled += static_cast<std::size_t>(n);
  }
  head_.resize(filled);
}

OpenedInput::~OpenedInput() {
  if (fd_ >= 0) core::CurrentFileIo().Close(fd_);
}

int OpenedInput::Fd() const {
  if (fd_ < 0) throw ToolError("Cannot open file " + shown_ + ": " + std::strerror(openError_));
  return fd_;
}

std::size_t OpenedInput::Size() const {
  struct stat st {};
  if (core::CurrentFileIo().Fstat(Fd(), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<std::size_t>(st.st_size);
}

void OpenedInput::Rewind() const {
  // The constructor's reads have already moved the offset, so a first pass from byte 0 needs this
  // as well.
  if (core::CurrentFileIo().Seek(Fd(), 0, SEEK_SET) != 0) {
    throw ToolError(std::string("cannot read the input again: ") + std::strerror(errno));
  }
}

}  // namespace cdstool
