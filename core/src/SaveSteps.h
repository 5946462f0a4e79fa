#pragma once
// The steps that a replace and a creation of a file share: the new file
// made beside its place, and the folder flushed after the move.

#include <sys/types.h>

#include <string>

#include "core/FileIo.h"
#include "core/String.h"

namespace core {

// Creates a new, unique file beside `target`, named by TemporaryNameFor;
// returns its descriptor, or -1 with errno set.
int CreateTemporary(FileIo& io, const std::string& target, mode_t mode, std::string& name);

// Makes a move into `folder` durable. It has already happened, so the path
// holds the new content; a failure here only means it might not survive a
// power cut: EWriteError "Cannot flush the folder of file %s: %s".
void FlushFolder(FileIo& io, const std::string& folder, const String& path);

}  // namespace core
