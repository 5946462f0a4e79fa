#pragma once
// TForm: a top-level window built from its stored layout. Its bounds are
// those of the outer frame; its client area scrolls when it is smaller
// than the controls need. OnShow runs each time the form is shown, before
// the window appears.

#include <QWidget>

#include "components/Events.h"
#include "core/String.h"
#include "ui/Colors.h"
#include "ui/TControl.h"

namespace ui {

class FormWindow;
class FormClient;

class TForm : public TWinControl {
 public:
  explicit TForm(components::TComponent* owner);
  // Hides the window, destroys the child controls (last placed first), the
  // window, then the other owned components (last created first).
  ~TForm() override;
  const char* ClassName() const override { return "TForm"; }

  const core::String& Caption() const { return caption_; }
  void SetCaption(const core::String& caption);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // The screen resolution and the height of "0" for which the layout was
  // made; the load rescales when the screen's differ.
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int textHeight) { textHeight_ = textHeight; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool scaled) { scaled_ = scaled; }
  bool OldCreateOrder() const { return oldCreateOrder_; }
  void SetOldCreateOrder(bool value) { oldCreateOrder_ = value; }

  const components::TNotifyEvent& OnShow() const { return onShow_; }
  void SetOnShow(components::TNotifyEvent handler) { onShow_ = std::move(handler); }

  // Shows the window (running OnShow first), as the application does with
  // its main form.
  void Show();
  // Closes the window as its close box does; closing the main form ends
  // the application's loop.
  void Close();
  bool Showing() const;

  // The client area that holds the controls (the scrolled content).
  QWidget* ClientWidget() const override;
  // The window's client area: the outer size less the frame once the
  // window manager's frame is known.
  QSize ClientSize() const;
  void Realign() override;
  void FontChanged() override;

  // The height of "0" in the form's font as measured at load.
  int MeasuredTextHeight() const { return measuredTextHeight_; }

  // Finishes the load: applies the font, rescales the controls when the
  // measured height of "0" differs from TextHeight, and aligns them.
  void Loaded() override;

 protected:
  // Reads the layout resource named after the form's class, in upper case
  // ("TFORM1" for TForm1), into this form. Throws core::EResNotFound
  // "Resource %s not found" when the program holds no such resource.
  void ReadStoredLayout();
  // Runs OnShow; the window calls it inside the guard before it appears.
  virtual void DoShow();
  void PlaceWidget() override;

 private:
  friend class FormWindow;
  void WindowResized();
  void WindowClosed();
  void WindowActivated();
  // The widget that had the focus when the form was last active, if it (or
  // the control holding it) can take it again; null before the first focus.
  QWidget* LastFocusTarget() const;

  FormWindow* window_ = nullptr;
  FormClient* client_ = nullptr;
  core::String caption_;
  TColor color_ = clBtnFace;
  int pixelsPerInch_ = 96;
  int textHeight_ = 16;
  int measuredTextHeight_ = 16;
  bool scaled_ = true;
  bool oldCreateOrder_ = false;
  components::TNotifyEvent onShow_;
};

}  // namespace ui
