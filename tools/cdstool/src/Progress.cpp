/*
 * Draws a progress bar on standard error, and only when that is a terminal. Update may be called
 * for every record: it returns early until the delay has passed and between redraws.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace cdstool {

namespace {
constexpr auto kDelay = std::chrono::milliseconds(500);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;
}  // namespace

Progress::Progress(std::string label, std::size_t total)
    : label_(std::move(label)),
      total_(total),
      enabled_(isatty(STDERR_FILENO) == 1),
      start_(Clock::now()),
      lastDraw_(start_) {}

Progress::~Progress() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

void Progress::Update(std::size_t done) {
  if (!enabled_ || total_ == 0) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kDelay || (shown_ && now - lastDraw_ < kRedraw)) return;
  lastDraw_ = now;
  shown_ = true;
  const double part = done >= total_ ? 1.0 : static_cast<double>(done) / total_;
  // For 1 of 4, part is 0.25: 7 marks (7.5 cut down), 23 blanks and 25%. The literal below must be
  // at least kBarWidth long.
  const int filled = static_cast<int>(part * kBarWidth);
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled,
               "##############################", kBarWidth - filled, "",
               static_cast<int>(part * 100));
  std::fflush(stderr);
}

}  // namespace cdstool
