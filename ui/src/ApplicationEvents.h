#pragma once
// What the application object hears from the system: a change of the
// user's settings (Qt's locale-change event) and the signals by which a
// session ends a program (SIGTERM, SIGINT, SIGHUP), which close the main
// form as its close box does.

#include <QObject>
#include <QSocketNotifier>

namespace ui {

class TApplication;

class ApplicationEvents : public QObject {
 public:
  explicit ApplicationEvents(TApplication& application);
  // Restores the signals' default handling.
  ~ApplicationEvents() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SignalArrived();

  TApplication& application_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ui
