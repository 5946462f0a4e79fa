#pragma once
// A private folder under the system's temporary folder ($TMPDIR or /tmp),
// removed with everything in it when the object goes, or by the signal
// clean-up when the tool is stopped.

#include <string>

#include "SignalCleanup.h"

namespace cdstool {

class TempFolder {
 public:
  TempFolder();  // throws ToolError when it cannot be made
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // A path inside the folder (system encoding).
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  SignalCleanup cleanup_;
};

}  // namespace cdstool
