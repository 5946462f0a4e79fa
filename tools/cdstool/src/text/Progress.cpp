#include "text/Progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace cdstool {

namespace {
// Tests shorten the delay through CDSTOOL_PROGRESS_DELAY_MS, so a terminal
// test needs no long work.
std::chrono::milliseconds Delay() {
  const char* text = std::getenv("CDSTOOL_PROGRESS_DELAY_MS");
  return std::chrono::milliseconds(text && *text ? std::atoi(text) : 500);
}
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;
}  // namespace

Progress::Progress(std::string label, std::size_t total)
    : label_(std::move(label)),
      total_(total),
      enabled_(isatty(STDERR_FILENO) == 1),
      delay_(Delay()),
      start_(Clock::now()),
      lastDraw_(start_) {}

Progress::~Progress() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

void Progress::Update(std::size_t done) {
  if (!enabled_ || total_ == 0) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < delay_ || (shown_ && now - lastDraw_ < kRedraw)) return;
  lastDraw_ = now;
  shown_ = true;
  const double part = done >= total_ ? 1.0 : static_cast<double>(done) / total_;
  const int filled = static_cast<int>(part * kBarWidth);
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled,
               "##############################", kBarWidth - filled, "",
               static_cast<int>(part * 100));
  std::fflush(stderr);
}

}  // namespace cdstool
