#pragma once
// Records every message box instead of showing it, for the length of a test.

#include <vector>

#include "ui/MessageBoxes.h"

namespace testing_support {

class BoxRecorder {
 public:
  BoxRecorder() {
    ui::SetMessageBoxInterceptor([this](const ui::MessageBoxRequest& request) {
      boxes.push_back(request);
      if (onBox) onBox(request);
      return ui::TMsgResult::Ok;
    });
  }
  ~BoxRecorder() { ui::SetMessageBoxInterceptor(nullptr); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  std::vector<ui::MessageBoxRequest> boxes;
  // Runs while the box would be on the screen.
  std::function<void(const ui::MessageBoxRequest&)> onBox;
};

}  // namespace testing_support
