/*
 * Creates and clears a temporary folder, and reads and writes whole files as raw bytes. The
 * destructor undoes mounts, then restores rights, then deletes, because each step clears the way
 * for the next. It ignores failures, while the constructor and the file helpers throw.
 */
#include "TempFolder.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Last mounted goes first, as it may lie inside an earlier mount. MNT_DETACH detaches even a
  // mount in use, and the chmod calls below then stay out of mounted file systems.
  for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
  // Owner rights back on everything first: a test may have taken them away,
  // and removal needs to list and write every folder.
  std::error_code ignored;
  chmod(path_.c_str(), 0700);
  fs::recursive_directory_iterator entry(path_, fs::directory_options::skip_permission_denied,
                                         ignored);
  for (; !ignored && entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
    // Runs before increment() descends into the entry, which needs these rights. Links are skipped
    // because chmod would change their target, perhaps outside the folder.
    if (!entry->is_symlink(ignored)) chmod(entry->path().c_str(), 0700);
  }
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// mkdtemp gives the owner alone access; this adds listing and entering for others, but not
// writing.
void TempFolder::OpenToOthers() const { chmod(path_.c_str(), 0755); }

void WriteBytes(const std::string& path, const core::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

core::Bytes ReadBytes(const std::string& path) {
  // Opened at the end so that tellg() gives the size; an empty file yields empty bytes.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  core::Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw std::runtime_error("cannot read " + path);
  return bytes;
}

core::Bytes RandomBytes(std::size_t size, unsigned seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes on every run.
  std::mt19937 random(seed);
  core::Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

}  // namespace testing_support
