/*
 * Yields the executable's path, preferring an override over the /proc/self/exe link.
 */
#include "core/AppPath.h"

#include <unistd.h>

#include <string>

namespace core {
namespace {

String& FileNameOverride() {
  static String path;
  return path;
}

// The link /proc/self/exe names the executable in the system's own bytes.
std::string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    // readlink cuts a long path silently, so a full buffer may hold only part of it: 256 bytes
    // back means another try with 512.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

String ApplicationFileName() {
  // An empty override counts as none.
  if (!FileNameOverride().empty()) return FileNameOverride();
  return String(ExecutablePath());
}

void SetApplicationFileNameOverride(const String& path) { FileNameOverride() = path; }

}  // namespace core
