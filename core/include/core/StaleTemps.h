#pragma once
// The temporary files a save leaves when its process is killed between
// creating and renaming them: ".<name>.<pid>-<n>.tmp" beside the file.

#include <string>

namespace core {

// Removes the temporary files of that pattern beside `target` (a system
// path) whose process no longer exists. Files of a live process, files of
// this process and anything else in the folder are left alone; a file that
// cannot be removed is left too, since the save it follows has succeeded.
void RemoveStaleTemporaries(const std::string& target);

// The name ReplaceFile gives its new file for `target` in process `pid`.
std::string TemporaryNameFor(const std::string& target, long pid, unsigned counter);

}  // namespace core
