#include "files/StreamedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ToolError.h"
#include "core/StaleTemps.h"

namespace cdstool {

namespace {

constexpr std::size_t kWriteBehind = 8 << 20;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

StreamedFile::StreamedFile(std::string path) : path_(std::move(path)) {
  std::string target = path_;
  mode_t mode = 0644;
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0) {
    // A link is replaced through to its target, which keeps its mode.
    char resolved[PATH_MAX];
    if (::realpath(path_.c_str(), resolved) != nullptr) target = resolved;
    mode = info.st_mode & 07777;
  }
  target_ = target;
  // Named as a save's temporary file, so a signal's clean-up and a later
  // save's removal of a dead process's leftovers both know it.
  HeldSignals held;
  cleanup_ = SignalCleanup::SaveTemporaries(target);
  static unsigned counter = 0;
  do {
    temp_ = core::TemporaryNameFor(target, static_cast<long>(::getpid()), counter++);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } while (fd_ < 0 && errno == EEXIST);
  if (fd_ < 0) throw ToolError("Cannot create file " + path_ + ": " + std::strerror(errno));
  ::fchmod(fd_, mode);  // whatever the umask
}

StreamedFile::~StreamedFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

void StreamedFile::Fail(const std::string& what) const {
  throw ToolError("cannot " + what + " " + path_ + ": " + std::strerror(errno));
}

void StreamedFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) Fail("write");
    bytes.remove_prefix(static_cast<std::size_t>(done));
    written_ += static_cast<std::size_t>(done);
  }
  // Start writing the pages out as they fill, so the flush in Commit finds
  // little left to do; only a hint, whose failure changes nothing.
  if (written_ - started_ >= kWriteBehind) {
    ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                      SYNC_FILE_RANGE_WRITE);
    started_ = written_;
  }
}

void StreamedFile::Commit() {
  if (::fsync(fd_) != 0) Fail("write");
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    ::unlink(temp_.c_str());
    Fail("write");
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    errno = error;
    Fail("replace");
  }
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace cdstool
