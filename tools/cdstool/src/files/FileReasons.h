#pragma once
// Why a file named on the command line cannot be read or written, in the
// system's own words, asked before any work so that a failure names it.

#include <cstddef>
#include <string>

namespace cdstool {

// The system's text for `error`.
std::string Reason(int error);
// Why `path` cannot be read, or "" when it can.
std::string WhyNotReadable(const std::string& path);
// Why `path` cannot be created or replaced, or "" when nothing is found.
std::string WhyNotWritable(const std::string& path);

// Throws ToolError "PATH: cannot open the database: REASON" when the
// database `path` cannot be created or replaced, or its folder written (it
// keeps its journal there): the system's own reason, before any work.
void RefuseUnwritableDatabase(const std::string& path);

// Removes the file `path` if it is there; throws ToolError
// "cannot remove PATH: REASON" when it is and cannot go.
void RemoveFile(const std::string& path);

// Writes all of `data` to `fd`; throws ToolError "NAME: cannot write: …".
void WriteAll(int fd, const char* data, std::size_t size, const std::string& name);

}  // namespace cdstool
