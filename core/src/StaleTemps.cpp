#include "core/StaleTemps.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace core {
namespace {

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The process id in `entry` when it is ".<base>.<pid>-<n>.tmp", else 0.
long OwnerOf(const std::string& entry, const std::string& base) {
  const std::string prefix = "." + base + ".";
  const std::string suffix = ".tmp";
  if (entry.size() <= prefix.size() + suffix.size() ||
      entry.compare(0, prefix.size(), prefix) != 0 ||
      entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return 0;
  }
  const std::string middle =
      entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
  const std::size_t dash = middle.find('-');
  if (dash == std::string::npos || !AllDigits(middle.substr(0, dash)) ||
      !AllDigits(middle.substr(dash + 1))) {
    return 0;
  }
  return std::strtol(middle.substr(0, dash).c_str(), nullptr, 10);
}

// Only a process that certainly does not exist counts as gone: one that
// exists under another user answers EPERM and keeps its file.
bool ProcessIsGone(long pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string TemporaryNameFor(const std::string& target, long pid, unsigned counter) {
  const std::string folder = FolderOf(target);
  return folder + "." + target.substr(folder.size()) + "." + std::to_string(pid) + "-" +
         std::to_string(counter) + ".tmp";
}

void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string base = target.substr(folder.size());
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const long self = static_cast<long>(::getpid());
  while (const dirent* entry = ::readdir(dir)) {
    const long owner = OwnerOf(entry->d_name, base);
    if (owner == 0 || owner == self || !ProcessIsGone(owner)) continue;
    const std::string path = folder + entry->d_name;
    struct stat st {};
    // Only a regular file of its own is ours to remove, never what a link
    // points to.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    ::unlink(path.c_str());
  }
  ::closedir(dir);
}

}  // namespace core
