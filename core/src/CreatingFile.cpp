// A new file put in place only where no file is: it is made whole under a
// temporary name, flushed, and moved to its name by a rename that refuses
// to replace anything, so no reader ever sees it half made and no file that
// appeared meanwhile is lost.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "SaveSteps.h"
#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/StaleTemps.h"

namespace core {
namespace {

[[noreturn]] void ThrowCreateError(const String& path, int error) {
  if (error == EEXIST) {
    throw EFCreateError(Format(messages::kNameTaken, PathForMessage(path).c_str()));
  }
  throw EFCreateError(Format(messages::kCannotCreateFileBecause, PathForMessage(path).c_str(),
                             std::strerror(error)));
}

// Moves `from` to `to` unless `to` exists; on a file system without such a
// rename, a hard link and the removal of the old name do the same.
int MoveUnlessTaken(FileIo& io, const char* from, const char* to) {
  if (io.RenameNoReplace(from, to) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (io.Link(from, to) != 0) return -1;
  io.Unlink(from);
  return 0;
}

}  // namespace

CreatingFile::CreatingFile(const String& path) : path_(path), target_(ToSystemPath(path)) {
  FileIo& io = CurrentFileIo();
  const int fd = CreateTemporary(io, target_, 0666, temporary_);
  if (fd < 0) ThrowCreateError(path_, errno);
  if (io.Close(fd) != 0) {
    const int error = errno;
    io.Unlink(temporary_.c_str());
    ThrowCreateError(path_, error);
  }
}

CreatingFile::~CreatingFile() {
  if (!placed_) CurrentFileIo().Unlink(temporary_.c_str());
}

void CreatingFile::Commit() {
  if (placed_) throw std::logic_error("CreatingFile::Commit after the end");
  FileIo& io = CurrentFileIo();
  // Whoever filled it closed it: it is flushed here through a descriptor of
  // its own.
  const int fd = io.Open(temporary_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0) ThrowCreateError(path_, errno);
  if (io.Fsync(fd) != 0) {
    const int error = errno;
    io.Close(fd);
    ThrowCreateError(path_, error);
  }
  if (io.Close(fd) != 0) ThrowCreateError(path_, errno);
  if (MoveUnlessTaken(io, temporary_.c_str(), target_.c_str()) != 0) {
    ThrowCreateError(path_, errno);
  }
  placed_ = true;
  FlushFolder(io, FolderToOpen(target_), path_);
  // The files that killed creations of this name left behind go with this one.
  RemoveStaleTemporaries(target_);
}

}  // namespace core
