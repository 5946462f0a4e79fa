#pragma once
// Counts the paint events a widget receives, for tests that check a widget
// repaints only when its look changes. Header-only: it needs Qt, which the
// rest of the support library does not.

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace testing_support {

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

}  // namespace testing_support
