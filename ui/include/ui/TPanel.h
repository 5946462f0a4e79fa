#pragma once
// TPanel: a raised bar (bevel of width 1) showing its caption on one line,
// centred, in the font in force.

#include "core/String.h"
#include "ui/TControl.h"

namespace ui {

class TPanel : public TControl {
 public:
  explicit TPanel(components::TComponent* owner);
  const char* ClassName() const override { return "TPanel"; }

  const core::String& Caption() const { return caption_; }
  // Setting the caption it already shows does nothing; a new one replaces
  // it and marks the panel for repainting, which happens when the event
  // loop next paints (after the running handler has returned).
  void SetCaption(const core::String& caption);
  // Tells a screen reader, wherever the focus is, the open time whose
  // figure `seconds` the caption shows: in the user's language and in words
  // speech reads right. Said on every call, also when the caption stays.
  void SayOpenTime(const core::String& seconds);

 private:
  core::String caption_;
};

}  // namespace ui
