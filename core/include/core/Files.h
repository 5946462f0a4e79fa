#pragma once
// File reading and replacing, as the dataset needs them. Paths are code
// page 950 Strings; they are converted to the system's encoding here.

#include <cstdint>
#include <vector>

#include "core/String.h"

namespace core {

using Bytes = std::vector<std::uint8_t>;

// True when an entry of that name exists and is not a directory.
bool FileExists(const String& path);

// True when the path names a regular file (after following links).
bool IsRegularFile(const String& path);

// Reads the whole file. Other readers may read it meanwhile; writers that
// lock it wait (shared flock). Only a regular file is read: a FIFO, a device
// or a directory fails without blocking.
// Throws EFOpenError "Cannot open file %s" when it cannot be opened or read.
Bytes ReadWholeFile(const String& path);

// Replaces the file's content with `bytes` without ever leaving a torn file:
// a new file is created exclusively beside the target, written whole,
// flushed and closed, renamed over the target, and the folder is flushed.
// A symbolic link at the path is replaced through to its target.
// Throws EFCreateError "Cannot create file %s" before anything is touched
// when the target cannot be written (a file without any write permission
// bit counts as read-only even for root; a directory in its place refuses
// too), or when the temporary file cannot be created; throws EWriteError,
// naming the file and the cause, when a later step fails. On every failure
// the old file is intact and no temporary file is left.
void ReplaceFile(const String& path, const Bytes& bytes);
void ReplaceFile(const String& path, const std::uint8_t* data, std::size_t size);

}  // namespace core
