#pragma once
// Hands a streamed packet's windows from the thread that makes them to the
// thread that writes them, through a few windows in turn, so that the
// packet is never held whole.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "buffer.h"
#include "packet_writer.h"

namespace engine {

class PiecePipe final : public PacketSink {
 public:
  struct Piece {
    uint8_t* bytes = nullptr;
    size_t size = 0;
  };

  // `count` windows of `window_size` bytes. Throws std::bad_alloc.
  PiecePipe(size_t count, size_t window_size);

  // The maker's side: the window to start in, then Take for each full
  // one; Close when done, whatever the outcome.
  uint8_t* First();
  uint8_t* Take(const uint8_t* bytes, size_t size) override;
  void Close();

  // The writer's side: the next full window, false after the last; each
  // window goes back with GiveBack once written.
  bool Next(Piece* piece);
  void GiveBack(uint8_t* window);

 private:
  std::vector<Buffer> windows_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> full_;
  std::vector<uint8_t*> free_;
  bool closed_ = false;
};

}  // namespace engine
