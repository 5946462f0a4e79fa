#include "StatusNotice.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace ui {
namespace {

// Every notice that exists, in the order the panels were made.
std::vector<StatusNotice*>& Notices() {
  static std::vector<StatusNotice*> notices;
  return notices;
}

}  // namespace

StatusNotice::StatusNotice(QWidget& panel) : panel_(&panel) { Notices().push_back(this); }

StatusNotice::~StatusNotice() {
  auto& notices = Notices();
  // Announce walks this list, so a notice left in it would be a dangling pointer.
  notices.erase(std::remove(notices.begin(), notices.end(), this), notices.end());
}

void StatusNotice::Say(const QString& text) {
  text_ = text;
  if (shown_) {
    // Cleared before the event, so that a state() query made in response already reports the
    // notice as invisible. The first notice has nothing to hide.
    shown_ = false;
    QAccessibleEvent hidden(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
  }
  QAccessibleEvent named(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  shown_ = true;
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

QWindow* StatusNotice::window() const {
  return panel_ != nullptr ? panel_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* StatusNotice::parent() const {
  return panel_ != nullptr ? QAccessible::queryAccessibleInterface(panel_.data()) : nullptr;
}

QString StatusNotice::text(QAccessible::Text type) const {
  return type == QAccessible::Name ? text_ : QString();
}

QRect StatusNotice::rect() const {
  // No place on the screen: the notice is heard, never read where it sits.
  // A reader's review of the screen and of the status bar skips an object
  // of no size, so the panel's text is what they read, once.
  return {};
}

QAccessible::State StatusNotice::state() const {
  QAccessible::State state;
  state.invalid = panel_ == nullptr;
  // A notice in a hidden window counts as invisible although shown_ stays true.
  state.invisible = !shown_ || panel_ == nullptr || !panel_->isVisible();
  state.readOnly = true;
  return state;
}

void Announce(const QWidget& from, const QString& text) {
  const QWidget* window = from.window();
  for (StatusNotice* notice : Notices()) {
    if (notice->Panel() != nullptr && notice->Panel()->window() == window) {
      notice->Say(text);
      return;
    }
  }
}

}  // namespace ui
