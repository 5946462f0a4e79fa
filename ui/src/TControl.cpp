/*
 * Keeps each control's stored bounds, visibility and font choice in step with its Qt widget, and
 * lets a parent control lay out its children. A setter stores the value, passes it to the widget
 * and, where layout depends on it, asks the parent to realign. Realigning stacks the aligned
 * children against the top and bottom edges and writes their places back through StoreBounds,
 * which asks for no further layout. Layout waits while alignment is disabled and stops for good
 * once destruction has begun.
 */
#include "ui/TControl.h"

#include <algorithm>

#include "SpokenTexts.h"
#include "core/String.h"

namespace ui {

TControl::TControl(components::TComponent* owner) : components::TComponent(owner) {}

TControl::~TControl() {
  // Leaving the parent first takes the control off the parent's list and frees the widget from its
  // Qt parent, so that neither still holds it when it is deleted.
  SetParent(nullptr);
  delete widget_;
}

void TControl::SetWidget(QWidget* widget) {
  widget_ = widget;
  widget_->setObjectName(QString::fromUtf8(core::ToUtf8(Name())));
}

// A name given after SetWidget reaches the widget here, or in SetParent.
void TControl::Loaded() {
  if (widget_ != nullptr) widget_->setObjectName(QString::fromUtf8(core::ToUtf8(Name())));
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (widget_ != nullptr) widget_->setParent(nullptr);
    if (!parent_->Destroying()) parent_->Realign();
  }
  parent_ = parent;
  if (parent_ == nullptr) return;
  parent_->controls_.push_back(this);
  if (widget_ != nullptr) {
    widget_->setObjectName(QString::fromUtf8(core::ToUtf8(Name())));
    widget_->setParent(parent_->ClientWidget());
    PlaceWidget();
    // Qt hides a widget when its parent changes, so the stored visibility has to be applied again.
    widget_->setVisible(visible_);
  }
  FontChanged();
  parent_->Realign();
}

// Does not realign the parent: AlignControls places children through this, and SetBounds there
// would start the layout again from within.
void TControl::StoreBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  PlaceWidget();
}

void TControl::PlaceWidget() {
  if (widget_ != nullptr) widget_->setGeometry(left_, top_, width_, height_);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  StoreBounds(left, top, width, height);
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetTabOrder(int order) { tabOrder_ = order; }

void TControl::SetTabStop(bool tabStop) { tabStop_ = tabStop; }

bool TControl::Visible() const { return visible_; }

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  // Without a parent only the flag is kept, since showing a parentless widget would open it as a
  // window; SetParent applies the flag later.
  if (widget_ != nullptr && parent_ != nullptr) widget_->setVisible(visible);
  if (parent_ != nullptr) parent_->Realign();
}

bool TControl::Enabled() const { return widget_ == nullptr || widget_->isEnabled(); }

void TControl::SetHint(const core::String& hint) {
  hint_ = hint;
  // The hint is never shown; it is what a screen reader says the control
  // does, so it is said in the user's language.
  widget_->setAccessibleDescription(Spoken(core::ToUtf8(hint).c_str()));
}

void TControl::SetEnabled(bool enabled) {
  if (widget_ != nullptr) widget_->setEnabled(enabled);
}

void TControl::FontChanged() {
  if (widget_ == nullptr) return;
  // An empty QFont resolves nothing, so the widget inherits its parent's.
  widget_->setFont(parentFont_ && parent_ != nullptr ? QFont() : font_.ToQFont());
}

// -- TWinControl --

TWinControl::~TWinControl() {
  // Marked first so that the children leaving do not each trigger a realign. Each deleted child
  // removes itself from controls_ in SetParent, which is what ends the loop.
  MarkDestroying();
  while (!controls_.empty()) delete controls_.back();
}

void TWinControl::EnableAlign() {
  if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

void TWinControl::Realign() {
  if (AlignDisabled() || Destroying()) return;
  AlignControls(ClientWidget() != nullptr ? ClientWidget()->size() : QSize());
}

namespace {

// a * b / c rounded to nearest, halves away from zero.
int MulDiv(int a, int b, int c) {
  // The product is 64 bits wide so it cannot overflow; c must not be zero. 5 * 1 / 2 gives (5 + 1)
  // / 2 = 3, and -5 gives -3.
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(((product < 0) != (c < 0) ? product - half : product + half) / c);
}

std::vector<TControl*> AlignedByTop(const std::vector<TControl*>& controls, TAlign align) {
  std::vector<TControl*> picked;
  for (TControl* c : controls) {
    if (c->Align() == align && c->Visible()) picked.push_back(c);
  }
  // Controls with equal tops keep the order in which they were added.
  std::stable_sort(picked.begin(), picked.end(),
                   [](TControl* a, TControl* b) { return a->Top() < b->Top(); });
  return picked;
}

}  // namespace

void TWinControl::AlignControls(QSize area) {
  int top = 0;
  for (TControl* c : AlignedByTop(controls_, TAlign::alTop)) {
    c->StoreBounds(0, top, area.width(), c->Height());
    top += c->Height();
  }
  std::vector<TControl*> bottom = AlignedByTop(controls_, TAlign::alBottom);
  int bottomEdge = area.height();
  // Runs from the lowest control up: in a height of 200, heights 25 and 19 land at 156 and 181.
  for (auto it = bottom.rbegin(); it != bottom.rend(); ++it) {
    TControl* c = *it;
    bottomEdge -= c->Height();
    c->StoreBounds(0, bottomEdge, area.width(), c->Height());
  }
  for (TControl* c : controls_) {
    if (c->Align() == TAlign::alNone) c->PlaceWidget();
  }
}

void TWinControl::ScaleControls(int multiplier, int divisor) {
  for (TControl* c : controls_) {
    const int left = MulDiv(c->Left(), multiplier, divisor);
    const int top = MulDiv(c->Top(), multiplier, divisor);
    // Edges are scaled, not sizes, so neighbours that touch still touch. At 3/2, left 1 and width
    // 1 become left 2 and right 3, and a neighbour at 2 moves to 3.
    const int right = MulDiv(c->Left() + c->Width(), multiplier, divisor);
    const int bottom = MulDiv(c->Top() + c->Height(), multiplier, divisor);
    c->StoreBounds(left, top, right - left, bottom - top);
  }
}

QSize TWinControl::ControlsExtent() const {
  int right = 0, freeBottom = 0, topStack = 0, bottomStack = 0;
  for (TControl* c : controls_) {
    if (!c->Visible()) continue;
    switch (c->Align()) {
      case TAlign::alNone:
        right = std::max(right, c->Left() + c->Width());
        freeBottom = std::max(freeBottom, c->Top() + c->Height());
        break;
      case TAlign::alTop:
        topStack += c->Height();
        break;
      case TAlign::alBottom:
        bottomStack += c->Height();
        break;
      default:
        break;
    }
  }
  // Stacked controls add no width, as they stretch to the area. Free controls share the space from
  // the top with the top stack, and the bottom stack comes below both: 30 stacked, free down to
  // 200 and 20 at the bottom need 220.
  return QSize(right, std::max(topStack, freeBottom) + bottomStack);
}

}  // namespace ui
