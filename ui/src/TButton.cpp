#include "ui/TButton.h"

#include <QKeyEvent>
#include <QPushButton>

#include "core/String.h"
#include "ui/Dispatch.h"

namespace ui {
namespace {

// A push button outside a dialog ignores Enter; ours clicks on it while it
// has the focus, as it does on Space.
class ButtonWidget : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
      if (!event->isAutoRepeat()) click();
      event->accept();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

TButton::TButton(components::TComponent* owner) : TControl(owner) {
  auto* button = new ButtonWidget();
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(button, &QPushButton::clicked, [this] { Guarded([this] { Click(); }); });
  SetWidget(button);
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButton::SetCaption(const core::String& caption) {
  caption_ = caption;
  static_cast<QPushButton*>(Widget())->setText(QString::fromUtf8(core::ToUtf8(caption)));
}

void TButton::Click() {
  if (onClick_) onClick_(this);
}

}  // namespace ui
