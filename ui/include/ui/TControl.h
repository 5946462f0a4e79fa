#pragma once
// TControl: a visual component of a form, backed by one Qt widget that the
// derived class creates. Positions are pixels relative to the parent's
// client area, as the stored layout gives them.

#include <QSize>
#include <QWidget>

#include <vector>

#include "components/TComponent.h"
#include "core/String.h"
#include "ui/TFont.h"

namespace ui {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TWinControl;

class TControl : public components::TComponent {
 public:
  explicit TControl(components::TComponent* owner);
  ~TControl() override;  // destroys the widget
  const char* ClassName() const override { return "TControl"; }

  // The Qt widget; never null once the derived constructor has run.
  QWidget* Widget() const { return widget_; }

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  // What the control does, in a few words. No tooltip shows it (the form
  // shows no hints); screen readers read it as the control's description.
  const core::String& Hint() const { return hint_; }
  void SetHint(const core::String& hint);

  // The control's own font; with ParentFont (the default) the parent's.
  TFont& Font() { return font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool parentFont) { parentFont_ = parentFont; }
  // Applies the font in force (own or parent's) to the widget.
  virtual void FontChanged();

  // Gives the widget the component's name (for tests and accessibility).
  void Loaded() override;

 protected:
  // Derived constructors create their widget and hand it over (owned).
  void SetWidget(QWidget* widget);
  // Records new bounds and places the widget, without realigning the parent.
  void StoreBounds(int left, int top, int width, int height);
  // Puts the widget where the bounds say; a form places its window.
  virtual void PlaceWidget();

 private:
  friend class TWinControl;
  QWidget* widget_ = nullptr;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::alNone;
  int tabOrder_ = -1;
  bool tabStop_ = false;
  bool parentFont_ = true;
  bool visible_ = true;
  core::String hint_;
  TFont font_;
};

// A control that can hold others (the form). Alignment of the children is
// redone whenever its client area changes size.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  // Destroys the child controls, last placed first, before the components
  // the owner still holds.
  ~TWinControl() override;
  const char* ClassName() const override { return "TWinControl"; }
  // The widget children are placed in (the client area).
  virtual QWidget* ClientWidget() const { return Widget(); }
  virtual void Realign();

  // The child controls, in the order they were placed.
  std::size_t ControlCount() const { return controls_.size(); }
  TControl* Controls(std::size_t index) const { return controls_[index]; }

  // While disabled (during loading), Realign does nothing.
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();

 protected:
  // Stacks the top-aligned children from the top of `area` in the order of
  // their top edges and the bottom-aligned ones from its bottom, each at
  // the full width; places the others where their bounds say.
  void AlignControls(QSize area);
  // The size the children need: the right edge of the rightmost unaligned
  // one; the taller of the top-aligned stack and the lowest unaligned
  // bottom edge, plus the bottom-aligned stack.
  QSize ControlsExtent() const;
  bool AlignDisabled() const { return alignDisabled_ > 0; }
  // Scales the bounds of the child controls by multiplier / divisor: the
  // left and top edges, and the right and bottom edges, each rounded.
  void ScaleControls(int multiplier, int divisor);

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
  int alignDisabled_ = 0;
};

}  // namespace ui
