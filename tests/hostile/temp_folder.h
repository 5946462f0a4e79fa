#pragma once
// A fresh folder under the system's temporary directory, removed with
// everything in it (permissions and mounts undone first) when it goes.

#include <string>
#include <vector>

namespace hostile {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Unmounted before the folder is removed.
  void AddMount(const std::string& where) { mounts_.push_back(where); }

 private:
  std::string path_;
  std::vector<std::string> mounts_;
};

std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace hostile
