#pragma once
// What a power cut leaves on disk after any prefix of a save.
//
// LoggingIo records the calls of a save that change the file system (and
// passes them on). PowerCutState replays a prefix of that log on a model of
// one folder in which only flushed things survive a cut: a file's data
// lasts once the file has been fsynced, a folder's entries (creations,
// renames, removals) once the folder has been fsynced. Anything not yet
// flushed may or may not have reached the disk; the model looks at both
// ends: every unflushed folder change dropped, or every one kept (file data
// that was never flushed is always dropped, the worst case for it).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/FileIo.h"
#include "core/Files.h"

namespace reliability {

struct LoggedCall {
  enum Kind { kOpen, kWrite, kFsync, kClose, kRename, kUnlink } kind;
  std::string path;     // kOpen, kRename (from), kUnlink.
  std::string to;       // kRename.
  int fd = -1;          // kOpen (the result), kWrite, kFsync, kClose.
  int flags = 0;        // kOpen.
  core::Bytes written;  // kWrite: the bytes the call took.
};

// Logs every successful call that changes the file system. With
// `skipFileFsync` or `skipFolderFsync` it pretends those flushes succeed
// without making them: a broken save, to show the model catches it.
class LoggingIo : public core::FileIo {
 public:
  bool skipFileFsync = false;
  bool skipFolderFsync = false;
  const std::vector<LoggedCall>& log() const { return log_; }

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* buffer, std::size_t size) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int Unlink(const char* path) override;

 private:
  std::vector<LoggedCall> log_;
  std::map<int, bool> isFolder_;
};

// The content at `target` after a cut that follows log[0, prefix), starting
// from `target` holding `initial` (flushed). nullopt: no file there.
std::optional<core::Bytes> ContentAfterCut(const std::vector<LoggedCall>& log, std::size_t prefix,
                                           const std::string& target, const core::Bytes& initial,
                                           bool keepUnflushedFolderChanges);

}  // namespace reliability
