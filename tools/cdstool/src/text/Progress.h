#pragma once
// A progress line on standard error, shown only when standard error is a
// terminal and the work has already taken more than half a second (or what
// CDSTOOL_PROGRESS_DELAY_MS says): a label, a bar, the share done, the
// count done of the total, the rate and the time left, fitted to the
// terminal's width (TIOCGWINSZ, else COLUMNS, else 80 columns). It is
// redrawn whole at most ten times a second, erased before any message
// (PrintNotice, and the tool's own failure line) and when the work ends.
// Work that gives no counts (a save) shows its label and the time taken,
// redrawn from a thread of its own.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace cdstool {

class Progress {
 public:
  // What is counted: things (records, cycles), or bytes (shown in MB).
  enum Unit { kCount, kBytes };
  // `total` units of work; 0 when not known yet (SetTotal).
  Progress(std::string label, std::size_t total, Unit unit = kCount);
  ~Progress();  // erases the line
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Update(std::size_t done);
  void SetTotal(std::size_t total);
  // Names what is being done now; shown from the next drawing on.
  void SetLabel(std::string label);
  // From here on the work gives no counts: `label` and the time it has
  // taken are shown until the next Update or the end.
  void Waiting(std::string label);

  // The line that fits `width` columns, for `done` of `total` after
  // `seconds`; exposed for tests.
  static std::string Line(const std::string& label, std::size_t done, std::size_t total, Unit unit,
                          double seconds, int width);

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(const std::string& line);
  void StopWaiting();

  std::string label_;
  std::size_t total_;
  Unit unit_;
  bool enabled_;
  std::chrono::milliseconds delay_;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopWaiting_ = false;
  std::thread waiter_;
};

// Prints "cdstool: `message`" on standard error, erasing a progress line
// first; the line comes back at its next drawing.
void PrintNotice(const std::string& message);
// Erases the progress line, if one is shown, before a message.
void EraseProgressLine();

}  // namespace cdstool
