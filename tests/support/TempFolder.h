#pragma once
// A fresh folder under the system's temporary directory, removed with
// everything in it when the object goes away (mounts undone and permissions
// restored first, so a test may lock things down); and small helpers that
// touch files directly, bypassing the code under test.

#include <string>
#include <vector>

#include "core/Files.h"

namespace testing_support {

class TempFolder {
 public:
  // The folder is named "<prefix>-XXXXXX", so a leftover tells which suite
  // made it.
  explicit TempFolder(const std::string& prefix = "cds-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, without a final "/".
  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;
  // Lets other users (an unprivileged child process) look inside.
  void OpenToOthers() const;
  // Unmounted (in reverse order) before the folder is removed.
  void AddMount(const std::string& where) { mounts_.push_back(where); }

 private:
  std::string path_;
  std::vector<std::string> mounts_;
};

// Both throw when the file cannot be written or read.
void WriteBytes(const std::string& path, const core::Bytes& bytes);
core::Bytes ReadBytes(const std::string& path);
core::Bytes RandomBytes(std::size_t size, unsigned seed);

}  // namespace testing_support
