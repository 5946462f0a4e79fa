#pragma once
// The temporary files of a save: ".<name>.<pid>-<n>.tmp" beside the file
// it replaces. Made, recognised and swept here only, so that the save, the
// sweep after it and a signal's clean-up agree on them.

#include <string>

namespace core {

// The name a save gives its new file for `target` (a system path, its
// links followed) in process `pid`.
std::string TemporaryNameFor(const std::string& target, long pid, unsigned counter);

// Where the temporary files of saves of `target` by process `pid` lie (the
// folder, "." for a bare name) and how their names begin (".NAME.<pid>-").
struct TemporaryPattern {
  std::string folder;
  std::string prefix;
};
TemporaryPattern TemporariesOf(const std::string& target, long pid);

// True when the folder entry `name` is one of the temporary files whose
// names begin with `prefix` (from TemporariesOf). Safe inside a signal
// handler: it only compares bytes.
bool IsTemporaryName(const char* name, const char* prefix);

// Follows the symbolic links at `path` to the file a save replaces, so a
// link stays a link; a path with nothing at it stays as it is. False on a
// loop or a link that cannot be read. Through the I/O seam.
bool ResolveSaveTarget(std::string& path);

// Removes the temporary files beside `target` (a system path) whose process
// no longer exists. Files of a live process, files of this process and
// anything else in the folder are left alone; a file that cannot be removed
// is left too, since the save it follows has succeeded. Through the I/O
// seam.
void RemoveStaleTemporaries(const std::string& target);

}  // namespace core
