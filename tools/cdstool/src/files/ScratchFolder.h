#pragma once
// A private folder under the system's temporary folder ($TMPDIR or /tmp),
// removed with everything in it when the object goes, or by the signal
// clean-up when the tool is stopped.

#include <string>

#include "signals/SignalCleanup.h"

namespace cdstool {

class ScratchFolder {
 public:
  ScratchFolder();  // throws ToolError when it cannot be made
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // A path inside the folder (system encoding).
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  SignalCleanup cleanup_;
};

}  // namespace cdstool
