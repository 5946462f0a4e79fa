#pragma once
// The dispatch guard: every entry from Qt into our code (a signal, an event
// override, a timer) runs inside Guarded, which hands an escaping exception
// to the application's error report. No exception unwinds through Qt.

#include <exception>
#include <utility>

namespace ui {

// Reports `error` through the application object (its error box); safe to
// call from any guard. Defined with TApplication.
void ReportException(const std::exception& error);

template <typename F>
void Guarded(F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (const std::exception& error) {
    ReportException(error);
  }
}

}  // namespace ui
