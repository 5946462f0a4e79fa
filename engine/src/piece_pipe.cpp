/*
 * Window pointers circulate between two lists, `free_` and `full_`, under one mutex and condition
 * variable. Take queues a filled window, then blocks until one is free, which holds the maker to
 * the writer's pace. The buffers themselves stay in `windows_`.
 */
#include "piece_pipe.h"

namespace engine {

PiecePipe::PiecePipe(size_t count, size_t window_size) : windows_(count) {
  for (Buffer& window : windows_) {
    window.ResizeExact(window_size);
    free_.push_back(window.data());
  }
}

uint8_t* PiecePipe::First() {
  std::lock_guard<std::mutex> lock(mutex_);
  uint8_t* window = free_.back();
  free_.pop_back();
  return window;
}

uint8_t* PiecePipe::Take(const uint8_t* bytes, size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  full_.push_back(Piece{const_cast<uint8_t*>(bytes), size});
  changed_.notify_all();
  changed_.wait(lock, [this] { return !free_.empty(); });
  uint8_t* window = free_.back();
  free_.pop_back();
  return window;
}

void PiecePipe::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

bool PiecePipe::Next(Piece* piece) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !full_.empty() || closed_; });
  // Windows queued before Close are still handed out; false needs an empty queue too.
  if (full_.empty()) return false;
  *piece = full_.front();
  full_.pop_front();
  return true;
}

void PiecePipe::GiveBack(uint8_t* window) {
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(window);
  changed_.notify_all();
}

}  // namespace engine
