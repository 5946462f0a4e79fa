#pragma once
// TControl: a visual component of a form, backed by one Qt widget that the
// derived class creates. Positions are pixels relative to the parent's
// client area, as the stored layout gives them.

#include <QWidget>

#include "components/TComponent.h"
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

  // The control's own font; with ParentFont (the default) the parent's.
  TFont& Font() { return font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool parentFont) { parentFont_ = parentFont; }
  // Applies the font in force (own or parent's) to the widget.
  virtual void FontChanged();

 protected:
  // Derived constructors create their widget and hand it over (owned).
  void SetWidget(QWidget* widget);

 private:
  QWidget* widget_ = nullptr;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::alNone;
  int tabOrder_ = -1;
  bool tabStop_ = false;
  bool parentFont_ = true;
  TFont font_;
};

// A control that can hold others (the form). Alignment of the children is
// redone whenever its client area changes size.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  const char* ClassName() const override { return "TWinControl"; }
  // The widget children are placed in (the client area).
  virtual QWidget* ClientWidget() const { return Widget(); }
  virtual void Realign();
};

}  // namespace ui
