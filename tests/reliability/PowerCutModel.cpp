/*
 * Logs the calls of a save as they really happen, then replays the start of that log in memory to
 * work out what a power cut would leave. The replay keeps names apart from inodes, and for both a
 * current and a flushed state; fsync is what copies one to the other. Descriptor numbers tie each
 * logged write and flush to its open, so the log must be replayed in order from its first entry.
 */
#include "PowerCutModel.h"

#include <fcntl.h>

#include <cstring>

namespace reliability {

int LoggingIo::Open(const char* path, int flags, mode_t mode) {
  int fd = FileIo::Open(path, flags, mode);
  if (fd >= 0) {
    // Fsync needs this to tell the two kinds of flush apart; assigning replaces what an earlier
    // file with the same number left.
    isFolder_[fd] = (flags & O_DIRECTORY) != 0;
    log_.push_back({LoggedCall::kOpen, path, "", fd, flags, {}});
  }
  return fd;
}

ssize_t LoggingIo::Write(int fd, const void* buffer, std::size_t size) {
  ssize_t n = FileIo::Write(fd, buffer, size);
  if (n > 0) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Only the n bytes taken are logged, so after a short write the rest appears with the caller's
    // next write.
    log_.push_back({LoggedCall::kWrite, "", "", fd, 0, core::Bytes(bytes, bytes + n)});
  }
  return n;
}

int LoggingIo::Fsync(int fd) {
  // A skipped flush is not logged either, so the replay treats its data as never flushed.
  if (isFolder_[fd] ? skipFolderFsync : skipFileFsync) return 0;
  int rc = FileIo::Fsync(fd);
  if (rc == 0) log_.push_back({LoggedCall::kFsync, "", "", fd, 0, {}});
  return rc;
}

int LoggingIo::Close(int fd) {
  int rc = FileIo::Close(fd);
  log_.push_back({LoggedCall::kClose, "", "", fd, 0, {}});
  return rc;
}

int LoggingIo::Rename(const char* from, const char* to) {
  int rc = FileIo::Rename(from, to);
  if (rc == 0) log_.push_back({LoggedCall::kRename, from, to, -1, 0, {}});
  return rc;
}

int LoggingIo::Unlink(const char* path) {
  int rc = FileIo::Unlink(path);
  if (rc == 0) log_.push_back({LoggedCall::kUnlink, path, "", -1, 0, {}});
  return rc;
}

namespace {

struct Inode {
  core::Bytes flushed;
  core::Bytes current;
};

struct OpenFile {
  int inode = -1;  // -1: the folder.
  std::size_t offset = 0;
};

// The folder as names to inodes: as it is now, and as it was when last
// flushed.
struct Model {
  // Entries are never removed, so the indices held by the maps and open files stay valid after a
  // rename or unlink.
  std::vector<Inode> inodes;
  std::map<std::string, int> current, flushed;
  std::map<int, OpenFile> open;

  void Apply(const LoggedCall& call) {
    switch (call.kind) {
      case LoggedCall::kOpen: {
        if (call.flags & O_DIRECTORY) {
          open[call.fd] = {};
          return;
        }
        auto it = current.find(call.path);
        int inode;
        if (it != current.end()) {
          inode = it->second;
        } else {
          inode = static_cast<int>(inodes.size());
          // Both contents start empty: if the name survives a cut but the data was never flushed,
          // the file reads as empty.
          inodes.push_back({});
          current[call.path] = inode;
        }
        // Truncation leaves the flushed bytes alone until the next fsync.
        if (call.flags & O_TRUNC) inodes[inode].current.clear();
        open[call.fd] = {inode, 0};
        return;
      }
      case LoggedCall::kWrite: {
        OpenFile& file = open.at(call.fd);
        core::Bytes& data = inodes[file.inode].current;
        // Grows only: 3 bytes written at offset 0 of a 10-byte file leave it at 10.
        if (data.size() < file.offset + call.written.size()) {
          data.resize(file.offset + call.written.size());
        }
        std::memcpy(data.data() + file.offset, call.written.data(), call.written.size());
        file.offset += call.written.size();
        return;
      }
      case LoggedCall::kFsync: {
        const OpenFile& file = open.at(call.fd);
        if (file.inode < 0) {
          flushed = current;
        } else {
          inodes[file.inode].flushed = inodes[file.inode].current;
        }
        return;
      }
      case LoggedCall::kClose:
        open.erase(call.fd);
        return;
      case LoggedCall::kRename:
        // The replaced inode stays reachable through the flushed names until the folder is
        // flushed.
        current[call.to] = current.at(call.path);
        current.erase(call.path);
        return;
      case LoggedCall::kUnlink:
        current.erase(call.path);
        return;
    }
  }
};

}  // namespace

// For a log of open, write, fsync, rename, folder fsync on a temporary file, prefix 4 gives the
// initial bytes with folder changes dropped and the new ones with them kept; prefix 5 gives the
// new ones both ways. `prefix` must not exceed the log's size, and `target` must be spelled as in
// the log.
std::optional<core::Bytes> ContentAfterCut(const std::vector<LoggedCall>& log, std::size_t prefix,
                                           const std::string& target, const core::Bytes& initial,
                                           bool keepUnflushedFolderChanges) {
  Model model;
  model.inodes.push_back({initial, initial});
  model.current[target] = 0;
  model.flushed = model.current;
  for (std::size_t i = 0; i < prefix; ++i) model.Apply(log[i]);

  const auto& folder = keepUnflushedFolderChanges ? model.current : model.flushed;
  auto it = folder.find(target);
  if (it == folder.end()) return std::nullopt;
  return model.inodes[it->second].flushed;
}

}  // namespace reliability
