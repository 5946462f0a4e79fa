#pragma once
// The navigator's widget: ten raised buttons, left to right, sharing the
// bar's width; none takes the focus and none shows a hint. Prior and Next
// repeat while held down.

#include <QWidget>
#include <array>
#include <functional>

#include "navigator/NavigatorRules.h"
#include "ui/TDBNavigator.h"

class QPushButton;

namespace ui::navigator {

class NavigatorBar : public QWidget {
 public:
  static constexpr int kRepeatDelayMs = 400;
  static constexpr int kRepeatIntervalMs = 100;

  // `onClick` performs a button's action; it runs inside ui::Guarded.
  NavigatorBar(std::function<void(TNavigateBtn)> onClick, QWidget* parent = nullptr);

  QPushButton* Button(TNavigateBtn button) const { return buttons_[static_cast<int>(button)]; }
  void SetEnabledButtons(const ButtonStates& states);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOutButtons();
  void Clicked(TNavigateBtn button);

  std::function<void(TNavigateBtn)> onClick_;
  std::array<QPushButton*, kNavigateButtonCount> buttons_{};
};

}  // namespace ui::navigator
