#pragma once
// Names the file a command's failure is about in its message.

#include <string>

#include "files/InputFile.h"

namespace cdstool {

// The file a command's failure is about: names it in a message that does
// not name it yet (the dataset names itself after the file's last part),
// and tells why a file could not be opened or created.
class FailureFile {
 public:
  void Set(InputFile& file) { Set(file.Name(), file.Path()); }
  // `alias`: another path the file's messages may name (a temporary file
  // written in its stead); the system's reason is then asked of it.
  void Set(std::string name, std::string path, std::string alias = {});
  // `message` (UTF-8) about the file; `openFailed` and `createFailed` add
  // the system's reason for the file.
  std::string About(const std::string& message, bool openFailed, bool createFailed) const;

 private:
  std::string name_;
  std::string path_;
  std::string alias_;
};

}  // namespace cdstool
