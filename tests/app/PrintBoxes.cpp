// Linked only into the test build of the program: every message box is
// written to standard error (caption in brackets, then the text) and
// answered OK, so a test can read what the program would have shown.

#include <cstdio>

#include "core/String.h"
#include "ui/MessageBoxes.h"

namespace {

const bool installed = [] {
  ui::SetMessageBoxInterceptor([](const ui::MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s]\n%s\n", core::ToUtf8(request.caption).c_str(),
                 core::ToUtf8(request.text).c_str());
    return ui::TMsgResult::Ok;
  });
  return true;
}();

}  // namespace
