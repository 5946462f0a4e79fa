/*
 * Finds out why a file operation fails and puts the system's reason into words. The two Why
 * functions return an empty string when they find no obstacle, so a caller tests for that and then
 * throws or appends the text. Errors are read from errno right after the failing call, before
 * another call can change it.
 */
#include "files/FileReasons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ToolError.h"
#include "core/FileIo.h"
#include "core/Files.h"
#include "core/Paths.h"

namespace cdstool {

std::string Reason(int error) { return std::strerror(error); }

std::string WhyNotReadable(const std::string& path) {
  core::FileIo& io = core::CurrentFileIo();
  // Without O_NONBLOCK, opening a named pipe that has no writer would wait; with it the pipe opens
  // and is reported below as not regular.
  const int fd = io.Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return Reason(errno);
  struct stat st {};
  std::string why;
  if (io.Fstat(fd, &st) != 0) {
    why = Reason(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = Reason(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
  }
  io.Close(fd);
  return why;
}

std::string WhyNotWritable(const std::string& path) {
  const core::SaveRefusal refusal = core::WhyNoSaveAt(path, /*folderToo=*/true);
  if (refusal.kind == core::SaveRefusal::kNone) return "";
  if (refusal.kind == core::SaveRefusal::kNotRegularFile) return "not a regular file";
  return Reason(refusal.error);
}

void RefuseUnwritableDatabase(const std::string& path) {
  const std::string why = WhyNotWritable(path);
  if (!why.empty()) throw ToolError(path + ": cannot open the database: " + why);
}

void RemoveFile(const std::string& path) {
  // A file that is already gone counts as removed.
  if (core::CurrentFileIo().Unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw ToolError("cannot remove " + path + ": " + Reason(errno));
  }
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    const ssize_t n = core::CurrentFileIo().Write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so EIO stands in for the reason and the loop cannot
    // spin forever.
    if (n <= 0) throw ToolError(name + ": cannot write: " + Reason(n < 0 ? errno : EIO));
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace cdstool
