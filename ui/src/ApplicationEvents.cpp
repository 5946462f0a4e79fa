/*
 * Turns system events into calls on the application object. An end signal writes a byte to a pipe,
 * the notifier wakes the event loop, and SignalArrived then closes the main form, or terminates if
 * there is none.
 */
#include "ApplicationEvents.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <cerrno>
#include <csignal>

#include "core/FormatSettings.h"
#include "ui/Dispatch.h"
#include "ui/TApplication.h"

namespace ui {
namespace {

// The self-pipe: the handler only writes a byte; the event loop reads it.
int signalPipe[2] = {-1, -1};
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe calls such as write may run here. errno is restored because the
// interrupted code may be about to read it. A full pipe loses the byte harmlessly: those already
// waiting wake the loop.
extern "C" void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

ApplicationEvents::ApplicationEvents(TApplication& application) : application_(application) {
  QCoreApplication::instance()->installEventFilter(this);
  // The pipe is created once and reused; if that fails, no handlers are installed.
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { SignalArrived(); });
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kEndSignals) sigaction(sig, &action, nullptr);
}

ApplicationEvents::~ApplicationEvents() {
  for (int sig : kEndSignals) std::signal(sig, SIG_DFL);
}

bool ApplicationEvents::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange) {
    Guarded([] { core::ReadDecimalSeparator(); });
  }
  return false;
}

void ApplicationEvents::SignalArrived() {
  char bytes[16];
  // Ends only because the pipe is non-blocking; several waiting signals lead to one close.
  while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
  }
  Guarded([this] {
    if (TForm* form = application_.MainForm()) {
      form->Close();
    } else {
      application_.Terminate();
    }
  });
}

}  // namespace ui
