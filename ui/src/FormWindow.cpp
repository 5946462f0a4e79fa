/*
 * Turns Qt's window events into calls on the form, which keeps the bounds and does the layout.
 * Resize, close and activation go to form_ through Guarded. The frame's size is adopted once, by
 * whichever event or call first finds the window visible with a frame around it. Tab movement is
 * worked out here from the form's controls, not from Qt's own focus chain.
 */
#include "FormWindow.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>

#include "ui/Dispatch.h"
#include "ui/TForm.h"

namespace ui {

namespace {

// A plain top-level widget would be read as a nameless pane; the form's
// window is a window, named by its title.
QAccessibleInterface* FormWindowFactory(const QString& /*className*/, QObject* object) {
  if (auto* window = dynamic_cast<FormWindow*>(object)) {
    return new QAccessibleWidget(window, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

FormWindow::FormWindow(TForm& form)
    : form_(form), scroller_(new QScrollArea(this)), client_(new FormClient()) {
  // A static is initialised once, so the factory is installed with the first window and not again
  // for later ones.
  static const bool installed = (QAccessible::installFactory(FormWindowFactory), true);
  (void)installed;
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setFocusPolicy(Qt::NoFocus);
  // The form sizes the client itself in Realign; a resizable scroll area would override that size.
  scroller_->setWidgetResizable(false);
  scroller_->setWidget(client_);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize FormWindow::FrameExtra() const {
  if (!frameAdopted_) return QSize(0, 0);
  return frameGeometry().size() - size();
}

void FormWindow::AdoptFrame() {
  if (frameAdopted_ || !isVisible()) return;
  const QSize extra = frameGeometry().size() - size();
  if (extra.isNull()) return;
  // Set before PlaceWidget, which reads FrameExtra and would otherwise get zero; it also stops the
  // resize made there from adopting again. With a frame of 8 by 30, a form stored as 400 by 300
  // gets a window of 392 by 270.
  frameAdopted_ = true;
  Guarded([this] { form_.PlaceWidget(); });
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scroller_->setGeometry(rect());
  AdoptFrame();
  Guarded([this] { form_.WindowResized(); });
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  AdoptFrame();
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  Guarded([this] { form_.WindowClosed(); });
}

void FormWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    Guarded([this] { form_.WindowActivated(); });
  }
}

bool FormWindow::focusNextPrevChild(bool next) {
  // Tab and Shift+Tab visit the form's tab stops in TabOrder, wrapping.
  std::vector<TControl*> stops;
  for (std::size_t i = 0; i < form_.ControlCount(); ++i) {
    TControl* c = form_.Controls(i);
    if (c->TabStop() && c->Visible() && c->Enabled()) stops.push_back(c);
  }
  if (stops.empty()) return false;
  // Stable, so stops with equal TabOrder keep the form's control order.
  std::stable_sort(stops.begin(), stops.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  QWidget* focused = QApplication::focusWidget();
  int current = -1;
  int currentOrder = -1;
  for (std::size_t i = 0; i < form_.ControlCount(); ++i) {
    TControl* c = form_.Controls(i);
    if (focused != nullptr && (c->Widget() == focused || c->Widget()->isAncestorOf(focused))) {
      currentOrder = c->TabOrder();
      for (std::size_t s = 0; s < stops.size(); ++s) {
        if (stops[s] == c) current = static_cast<int>(s);
      }
    }
  }
  const int count = static_cast<int>(stops.size());
  int target;
  if (current >= 0) {
    // Going back is count - 1 steps forward, which avoids a negative remainder: with three stops,
    // back from 0 gives (0 + 2) % 3 = 2.
    target = (current + (next ? 1 : count - 1)) % count;
  } else {
    // From a control that is not a tab stop: the next stop after it in
    // TabOrder (or the one before it, going back).
    target = next ? 0 : count - 1;
    // With stops at 1, 4 and 6 and the focus on order 3, forward picks 4 and back picks 1. Past
    // either end nothing matches and the wrapped target stands.
    for (int s = 0; s < count; ++s) {
      int i = next ? s : count - 1 - s;
      int order = stops[i]->TabOrder();
      if (next ? order > currentOrder : order < currentOrder) {
        target = i;
        break;
      }
    }
  }
  stops[target]->Widget()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace ui
