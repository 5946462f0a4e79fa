/*
 * Draws a one-line progress display on standard error in one of two ways. Update draws on the
 * caller's thread, with Line working out what fits; Waiting starts a thread that redraws a label
 * and the elapsed time, until the next Update, Waiting or the destructor stops and joins it.
 * Drawing, erasing and notices share one process-wide lock and the lineShown flag, so their output
 * does not mix. Where both locks are needed, mutex_ is taken before drawing.
 */
#include "text/Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cdstool {

namespace {

// Tests shorten the delay through CDSTOOL_PROGRESS_DELAY_MS, so a terminal
// test needs no long work.
std::chrono::milliseconds Delay() {
  const char* text = std::getenv("CDSTOOL_PROGRESS_DELAY_MS");
  // Text that is not a number reads as 0 through atoi, so drawing starts at once.
  return std::chrono::milliseconds(text && *text ? std::atoi(text) : 500);
}
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kMinBar = 10;

// Whether a progress line stands on the terminal now; one at a time.
std::atomic<bool> lineShown{false};
// Shared by all Progress objects: guards the terminal line and changes to lineShown, which Update
// reads without it, hence the atomic.
std::mutex drawing;

int TerminalWidth() {
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  const char* columns = std::getenv("COLUMNS");
  const int width = columns ? std::atoi(columns) : 0;
  return width > 0 ? width : 80;
}

std::string Amount(double n, Progress::Unit unit) {
  char text[32];
  if (unit == Progress::kBytes) {
    std::snprintf(text, sizeof text, "%.1f MB", n / 1e6);
  } else if (n >= 1e6) {
    std::snprintf(text, sizeof text, "%.2fM", n / 1e6);
  } else if (n >= 1e4) {
    std::snprintf(text, sizeof text, "%.1fk", n / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.0f", n);
  }
  return text;
}

std::string Duration(double seconds) {
  // Rounded before it is split, so 59.6 gives 1:00 and 3725 gives 1:02:05.
  const long s = std::lround(seconds);
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  }
  return text;
}

// Cut to `width` columns, counting a UTF-8 character as one.
std::string Fit(const std::string& text, int width) {
  int columns = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes take no column, and the cut falls on a character's first byte, so no
    // character is split.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++columns > width) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string Progress::Line(const std::string& label, std::size_t done, std::size_t total, Unit unit,
                           double seconds, int width) {
  // One column is kept free, so that the line never wraps.
  const int room = width - 1;
  if (total == 0) return Fit(label + "  " + Duration(seconds), room);
  // Capped at 1, which keeps filled within bar; the percentage is truncated, so 999 of 1000 shows
  // 99%.
  const double part = done >= total ? 1.0 : static_cast<double>(done) / total;
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(part * 100));
  // What the line may say, most wanted first; a narrow one drops the last.
  std::vector<std::string> parts = {std::string(" ") + percent,
                                    "  " + Amount(done, unit) + "/" + Amount(total, unit)};
  if (seconds > 0 && done > 0) {
    const double rate = done / seconds;
    parts.push_back("  " + Amount(rate, unit) + "/s");
    if (done < total) parts.push_back("  " + Duration((total - done) / rate) + " left");
  }
  for (; !parts.empty(); parts.pop_back()) {
    std::string tail;
    for (const std::string& p : parts) tail += p;
    // The 3 is for the space and two brackets. For label load, 50 of 200 after 2 seconds and width
    // 60, room is 59 and the tail takes 30, leaving a bar of 22 with 5 filled. At width 40 only 2
    // would be left, so the bar goes but the whole tail stays.
    const int bar = room - static_cast<int>(label.size()) - 3 - static_cast<int>(tail.size());
    if (bar >= kMinBar) {
      const int filled = static_cast<int>(part * bar);
      return label + " [" + std::string(filled, '#') + std::string(bar - filled, ' ') + "]" + tail;
    }
    if (parts.size() == 1 || static_cast<int>(label.size() + tail.size()) <= room) {
      return Fit(label + tail, room);
    }
  }
  return Fit(label, room);
}

Progress::Progress(std::string label, std::size_t total, Unit unit)
    : label_(std::move(label)),
      total_(total),
      unit_(unit),
      enabled_(isatty(STDERR_FILENO) == 1),
      delay_(Delay()),
      start_(Clock::now()),
      lastDraw_(start_) {}

Progress::~Progress() {
  // The thread must be joined before the erasing, or it could draw the line again; destroying a
  // joinable std::thread would also end the program.
  StopWaiting();
  EraseProgressLine();
}

void Progress::SetTotal(std::size_t total) { total_ = total; }

void Progress::SetLabel(std::string label) {
  std::lock_guard<std::mutex> lock(mutex_);
  label_ = std::move(label);
}

void Progress::Draw(const std::string& line) {
  std::lock_guard<std::mutex> lock(drawing);
  // Back to the line's start, the line, then the rest of the old one erased.
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  lineShown = true;
}

void Progress::Update(std::size_t done) {
  if (!enabled_) return;
  StopWaiting();
  const Clock::time_point now = Clock::now();
  // The redraw limit counts only while a line is shown, so after a notice erased it the next call
  // draws at once.
  if (now - start_ < delay_ || (lineShown && now - lastDraw_ < kRedraw)) return;
  lastDraw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  Draw(Line(label_, done, total_, unit_, seconds, TerminalWidth()));
}

void Progress::Waiting(std::string label) {
  if (!enabled_) return;
  StopWaiting();
  SetLabel(std::move(label));
  stopWaiting_ = false;
  waiter_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    do {
      const Clock::time_point now = Clock::now();
      // In a do-while, continue jumps to the condition, so this still waits; the wait releases
      // mutex_, which lets SetLabel in.
      if (now - start_ < delay_) continue;
      const double seconds = std::chrono::duration<double>(now - start_).count();
      Draw(Line(label_, 0, 0, unit_, seconds, TerminalWidth()));
    } while (!wake_.wait_for(lock, kRedraw, [this] { return stopWaiting_; }));
  });
}

void Progress::StopWaiting() {
  if (!waiter_.joinable()) return;
  {
    // Set under the lock, so the thread cannot miss it between testing the flag and going to
    // sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    stopWaiting_ = true;
  }
  wake_.notify_all();
  waiter_.join();
}

namespace {

// REQUIRES: `drawing` is held.
void EraseHeldLine() {
  if (!lineShown) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  lineShown = false;
}

}  // namespace

void EraseProgressLine() {
  std::lock_guard<std::mutex> lock(drawing);
  EraseHeldLine();
}

void PrintNotice(const std::string& message) {
  // Under the drawing lock, so that a line drawn from a waiting thread
  // cannot land between the erasing and the message.
  std::lock_guard<std::mutex> lock(drawing);
  // EraseProgressLine would lock drawing a second time, which std::mutex does not allow.
  EraseHeldLine();
  std::fprintf(stderr, "cdstool: %s\n", message.c_str());
  std::fflush(stderr);
}

}  // namespace cdstool
