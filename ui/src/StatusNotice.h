#pragma once
// Spoken notices for a window. A screen reader speaks only what happens to
// the object that has the focus, and a status bar never has it; but it
// speaks a notification whenever one is shown. So the status panel holds a
// notification object of its own: each notice becomes its name and shows it
// afresh (hidden, then shown), wherever the focus is.

#include <QAccessible>
#include <QPointer>
#include <QString>

class QWidget;

namespace ui {

class StatusNotice : public QAccessibleInterface {
 public:
  // The notice of `panel`, its one accessible child. Registered with Qt's
  // cache, which owns it; the panel deletes it when it goes.
  explicit StatusNotice(QWidget& panel);
  ~StatusNotice() override;

  // The name becomes `text` and the notice is shown again.
  void Say(const QString& text);
  QWidget* Panel() const { return panel_; }

  // QAccessibleInterface
  bool isValid() const override { return panel_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text type) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override;

 private:
  QPointer<QWidget> panel_;
  QString text_;
  bool shown_ = false;
};

// Says `text` through the status notice of `from`'s window; nothing when
// that window has no status panel.
void Announce(const QWidget& from, const QString& text);

}  // namespace ui
