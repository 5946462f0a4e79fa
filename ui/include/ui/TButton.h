#pragma once
// TButton: a push button. A click, Space or Enter while it has the focus
// runs OnClick once; Escape does nothing (it is never a cancel button).

#include "components/Events.h"
#include "core/String.h"
#include "ui/TControl.h"

namespace ui {

class TButton : public TControl {
 public:
  explicit TButton(components::TComponent* owner);
  const char* ClassName() const override { return "TButton"; }

  const core::String& Caption() const { return caption_; }
  void SetCaption(const core::String& caption);

  const components::TNotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(components::TNotifyEvent handler) { onClick_ = std::move(handler); }

  // Runs OnClick with this button as the sender; its exceptions go to the
  // caller. The widget's click notifications call it inside the guard.
  void Click();

 private:
  core::String caption_;
  components::TNotifyEvent onClick_;
};

}  // namespace ui
