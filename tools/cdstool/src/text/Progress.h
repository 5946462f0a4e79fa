#pragma once
// A progress bar on standard error, shown only when standard error is a
// terminal and the work has already taken more than half a second (or what
// CDSTOOL_PROGRESS_DELAY_MS says); it is redrawn at most ten times a second
// and erased when the work ends.

#include <chrono>
#include <cstddef>
#include <string>

namespace cdstool {

class Progress {
 public:
  // `total` units of work (records, bytes, cycles).
  Progress(std::string label, std::size_t total);
  ~Progress();  // erases the bar
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Update(std::size_t done);
  // Names what is being done now; shown from the next drawing on.
  void SetLabel(std::string label) { label_ = std::move(label); }

 private:
  using Clock = std::chrono::steady_clock;
  std::string label_;
  std::size_t total_;
  bool enabled_;
  std::chrono::milliseconds delay_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
};

}  // namespace cdstool
