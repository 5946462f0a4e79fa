/*
 * Builds a row of push buttons, one per TNavigateBtn value, and turns each click into a call of
 * the owner's callback. The enum value is the key throughout: it picks the name, description and
 * glyph from the navigator rules and the slot in buttons_. Clicks and resizes run inside Guarded,
 * while the enabled states come from outside through SetEnabledButtons.
 */
#include "navigator/NavigatorBar.h"

#include <QIcon>
#include <QPushButton>

#include "SpokenTexts.h"
#include "grid/BrowsingGlyphs.h"
#include "ui/Dispatch.h"

namespace ui::navigator {

namespace {

constexpr int kGlyphSize = 16;

// A navigator bitmap holds the normal image and, to its right, the disabled one.
QIcon ButtonIcon(TNavigateBtn button) {
  const QPixmap bitmap = grid::BrowsingGlyph(ButtonGlyph(button));
  QIcon icon;
  icon.addPixmap(bitmap.copy(0, 0, kGlyphSize, kGlyphSize), QIcon::Normal);
  icon.addPixmap(bitmap.copy(kGlyphSize, 0, kGlyphSize, kGlyphSize), QIcon::Disabled);
  return icon;
}

}  // namespace

NavigatorBar::NavigatorBar(std::function<void(TNavigateBtn)> onClick, QWidget* parent)
    : QWidget(parent), onClick_(std::move(onClick)) {
  setFocusPolicy(Qt::NoFocus);
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    const auto which = static_cast<TNavigateBtn>(i);
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(ButtonName(which)));
    button->setAccessibleName(Spoken(ButtonName(which)));
    button->setAccessibleDescription(Spoken(ButtonDescription(which)));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(false);
    // Inside a dialog a push button is auto-default, so Enter could press it; this turns that off.
    button->setAutoDefault(false);
    button->setIcon(ButtonIcon(which));
    button->setIconSize(QSize(kGlyphSize, kGlyphSize));
    // Stays disabled until SetEnabledButtons first supplies the states.
    button->setEnabled(false);
    if (which == TNavigateBtn::nbPrior || which == TNavigateBtn::nbNext) {
      button->setAutoRepeat(true);
      button->setAutoRepeatDelay(kRepeatDelayMs);
      button->setAutoRepeatInterval(kRepeatIntervalMs);
    }
    connect(button, &QPushButton::clicked, this, [this, which] { Clicked(which); });
    buttons_[i] = button;
  }
  LayOutButtons();
}

void NavigatorBar::Clicked(TNavigateBtn which) {
  QPushButton* button = Button(which);
  Guarded([&] {
    try {
      onClick_(which);
    } catch (...) {
      // The error box must not meet a button still repeating.
      button->setDown(false);
      // Rethrown so that Guarded still handles the failure; only the button's pressed state is
      // settled here.
      throw;
    }
  });
}

void NavigatorBar::SetEnabledButtons(const ButtonStates& states) {
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    if (buttons_[i]->isEnabled() != states[i]) buttons_[i]->setEnabled(states[i]);
  }
}

void NavigatorBar::resizeEvent(QResizeEvent* event) {
  Guarded([this, event] {
    QWidget::resizeEvent(event);
    LayOutButtons();
  });
}

void NavigatorBar::LayOutButtons() {
  // Equal widths; what does not divide evenly is split between both ends.
  const int each = width() / kNavigateButtonCount;
  // At width 243 with ten buttons, each is 24 wide and 3 pixels are left over: x starts at 1 and 2
  // stay free on the right.
  int x = (width() - each * kNavigateButtonCount) / 2;
  for (QPushButton* button : buttons_) {
    button->setGeometry(x, 0, each, height());
    x += each;
  }
}

}  // namespace ui::navigator
