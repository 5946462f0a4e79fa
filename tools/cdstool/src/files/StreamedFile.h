#pragma once
// A file written piece by piece that appears only when it is whole: the
// bytes go to a new file beside the target, which Commit flushes and
// renames over the target. Until then the target is untouched, and a file
// that is never committed is removed. A link is replaced through to its
// target, whose permission bits the new file keeps. A stream (a pipe, a
// terminal, /dev/stdout) has nothing to replace: OutputFile writes those.

#include <cstddef>
#include <string>
#include <string_view>

#include "signals/SignalCleanup.h"

namespace cdstool {

class StreamedFile {
 public:
  // `path` in the system's encoding. Throws ToolError with the system's
  // reason when the new file cannot be made.
  explicit StreamedFile(std::string path);
  ~StreamedFile();
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;

  // Throws ToolError when a write fails.
  void Write(std::string_view bytes);
  // Flushes, closes and renames the file into place, then flushes the folder.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  std::string path_;
  std::string target_;  // the path a link resolves to
  std::string temp_;    // the new file beside the target
  int fd_ = -1;
  std::size_t written_ = 0;
  std::size_t started_ = 0;  // bytes handed to the write-behind so far
  SignalCleanup cleanup_;    // removes the new file on SIGINT, SIGTERM, SIGHUP
};

}  // namespace cdstool
