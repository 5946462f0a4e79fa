#include "core/StaleTemps.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/FileIo.h"
#include "core/Paths.h"

namespace core {
namespace {

constexpr int kMaxLinkDepth = 40;
constexpr const char* kSuffix = ".tmp";
// A process id or a counter: at most this many digits.
constexpr int kMaxDigits = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips the digits at `text`; nullptr when there are none or too many.
const char* SkipDigits(const char* text) {
  int count = 0;
  while (IsDigit(*text) && count <= kMaxDigits) {
    ++text;
    ++count;
  }
  return count == 0 || count > kMaxDigits ? nullptr : text;
}

// "<n>.tmp" and nothing after.
bool IsCounterAndSuffix(const char* text) {
  const char* end = SkipDigits(text);
  return end != nullptr && std::strcmp(end, kSuffix) == 0;
}

std::string NamePrefix(const std::string& target) { return "." + BaseNameOf(target) + "."; }

// The process id in `entry` when it is ".<base>.<pid>-<n>.tmp", else 0.
long OwnerOf(const char* entry, const std::string& namePrefix) {
  if (std::strncmp(entry, namePrefix.c_str(), namePrefix.size()) != 0) return 0;
  const char* pid = entry + namePrefix.size();
  const char* dash = SkipDigits(pid);
  if (dash == nullptr || *dash != '-' || !IsCounterAndSuffix(dash + 1)) return 0;
  long owner = 0;
  for (const char* c = pid; c != dash; ++c) owner = owner * 10 + (*c - '0');
  return owner;
}

// Only a process that certainly does not exist counts as gone: one that
// exists under another user answers EPERM and keeps its file.
bool ProcessIsGone(long pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string TemporaryNameFor(const std::string& target, long pid, unsigned counter) {
  return FolderOf(target) + NamePrefix(target) + std::to_string(pid) + "-" +
         std::to_string(counter) + kSuffix;
}

TemporaryPattern TemporariesOf(const std::string& target, long pid) {
  return {FolderToOpen(target), NamePrefix(target) + std::to_string(pid) + "-"};
}

bool IsTemporaryName(const char* name, const char* prefix) {
  const std::size_t size = std::strlen(prefix);
  return std::strncmp(name, prefix, size) == 0 && IsCounterAndSuffix(name + size);
}

bool ResolveSaveTarget(std::string& path) {
  FileIo& io = CurrentFileIo();
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    char buffer[PATH_MAX];
    ssize_t n = io.Readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) return errno == EINVAL || errno == ENOENT;  // Not a link, or nothing there.
    if (n == 0 || static_cast<std::size_t>(n) == sizeof buffer) return false;
    std::string link(buffer, static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : FolderOf(path) + link;
  }
  return false;
}

void RemoveStaleTemporaries(const std::string& target) {
  FileIo& io = CurrentFileIo();
  const std::string folder = FolderOf(target);
  const std::string namePrefix = NamePrefix(target);
  const int dir = io.Open(FolderToOpen(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir < 0) return;
  const long self = static_cast<long>(::getpid());
  alignas(dirent64) char buffer[4096];
  for (;;) {
    const ssize_t n = io.ReadFolder(dir, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const long owner = OwnerOf(entry->d_name, namePrefix);
      if (owner == 0 || owner == self || !ProcessIsGone(owner)) continue;
      const std::string path = folder + entry->d_name;
      struct stat st {};
      // Only a regular file of its own is ours to remove, never what a link
      // points to.
      if (io.Lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      io.Unlink(path.c_str());
    }
  }
  io.Close(dir);
}

}  // namespace core
