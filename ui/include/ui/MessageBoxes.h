#pragma once
// Standard message boxes. Texts are shown as plain text, never as markup.
// A seam lets tests answer a box without showing it.

#include <functional>

#include "core/String.h"

namespace ui {

enum class TMsgIcon { Stop, Question, Warning, Information };
enum class TMsgButtons { Ok, OkCancel };
enum class TMsgResult { Ok, Cancel };

struct MessageBoxRequest {
  core::String text;     // code page 950
  core::String caption;  // code page 950
  TMsgIcon icon;
  TMsgButtons buttons;
};

// Shows a modal box owned by the active window; Esc and the close box answer
// Cancel where there is a Cancel button. OK is the default button.
TMsgResult ShowMessageBox(const MessageBoxRequest& request);

// The confirmation before a record is deleted: "Delete record?" in a box
// captioned "Confirm" with the question icon, OK and Cancel. True unless
// the answer is Cancel.
bool ConfirmDeleteRecord();

// Test seam: every box is passed to `answer` instead of being shown (the
// request is recorded by the test); an empty function restores real boxes.
void SetMessageBoxInterceptor(std::function<TMsgResult(const MessageBoxRequest&)> answer);

}  // namespace ui
