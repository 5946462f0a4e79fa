#include "files/ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ToolError.h"
#include "core/FileIo.h"

namespace cdstool {

ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/cdstool-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const HeldSignals held;  // made and registered as one step
  if (!core::CurrentFileIo().MakeTemporaryFolder(buffer.data())) {
    throw ToolError("cannot make a temporary folder from " + pattern + ": " + std::strerror(errno));
  }
  path_ = buffer.data();
  cleanup_ = SignalCleanup::Folder(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;  // a leftover temporary folder must not mask the result
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace cdstool
