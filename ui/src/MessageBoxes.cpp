#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "core/String.h"

namespace ui {
namespace {

std::function<TMsgResult(const MessageBoxRequest&)>& Interceptor() {
  static std::function<TMsgResult(const MessageBoxRequest&)> answer;
  return answer;
}

QMessageBox::Icon ToQtIcon(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Stop:
      return QMessageBox::Critical;
    case TMsgIcon::Question:
      return QMessageBox::Question;
    case TMsgIcon::Warning:
      return QMessageBox::Warning;
    case TMsgIcon::Information:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

QString ToQString(const core::String& text) { return QString::fromUtf8(core::ToUtf8(text)); }

}  // namespace

TMsgResult ShowMessageBox(const MessageBoxRequest& request) {
  if (Interceptor()) return Interceptor()(request);
  QWidget* owner = QApplication::activeWindow();
  QMessageBox box(owner);
  box.setIcon(ToQtIcon(request.icon));
  box.setWindowTitle(ToQString(request.caption));
  // A message may carry a path; a folder named like a tag must show as is.
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(request.text));
  box.setWindowModality(Qt::ApplicationModal);
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  QPushButton* cancel = nullptr;
  if (request.buttons == TMsgButtons::OkCancel) {
    cancel = box.addButton(QMessageBox::Cancel);
    box.setEscapeButton(cancel);
  } else {
    box.setEscapeButton(ok);
  }
  box.setDefaultButton(ok);
  box.exec();
  // The owner is active again once the box has gone, as on a desktop whose
  // window manager does it, so that its focus comes back (and without one).
  if (owner != nullptr && owner->isVisible()) owner->activateWindow();
  if (cancel != nullptr && box.clickedButton() != ok) return TMsgResult::Cancel;
  return TMsgResult::Ok;
}

bool ConfirmDeleteRecord() {
  return ShowMessageBox({"Delete record?", "Confirm", TMsgIcon::Question, TMsgButtons::OkCancel}) !=
         TMsgResult::Cancel;
}

void SetMessageBoxInterceptor(std::function<TMsgResult(const MessageBoxRequest&)> answer) {
  Interceptor() = std::move(answer);
}

}  // namespace ui
