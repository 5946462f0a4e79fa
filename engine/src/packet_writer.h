#pragma once
// Writes a packet front to back, folding each stretch into the running
// checksum while it is still in cache: either into a block of known size
// that holds the whole packet, or through a window that a sink empties as
// it fills, so that the packet's bytes can go out while it is being made
// and it is never held whole.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "crc32c.h"
#include "packet_format.h"

namespace engine {

// Takes a full window of a streamed packet and gives the window to go on
// in (the same one, or another of at least the same size).
class PacketSink {
 public:
  virtual uint8_t* Take(const uint8_t* bytes, size_t size) = 0;

 protected:
  ~PacketSink() = default;
};

class PacketWriter {
 public:
  // The whole packet at `base`.
  explicit PacketWriter(uint8_t* base) : base_(base) {}
  // Streamed through windows of `window_size` bytes, at least kRoom.
  PacketWriter(uint8_t* window, size_t window_size, PacketSink* sink)
      : base_(window), window_size_(window_size), sink_(sink) {}

  size_t pos() const { return pos_; }
  uint8_t* here() { return base_ + (pos_ - window_start_); }
  // Where the next `count` bytes (at most kRoom) go, written straight
  // through it and then passed with Advance.
  uint8_t* Room(size_t count) {
    if (sink_ != nullptr && pos_ - window_start_ + count > window_size_) Flush();
    return here();
  }

  void Put(const void* bytes, size_t count) {
    while (count > 0) {
      size_t piece = count < kPiece ? count : kPiece;
      std::memcpy(Room(piece), bytes, piece);
      pos_ += piece;
      bytes = static_cast<const uint8_t*>(bytes) + piece;
      count -= piece;
      MaybeChecksum();
    }
  }
  template <typename T>
  void PutScalar(T value) {
    std::memcpy(Room(sizeof value), &value, sizeof value);
    pos_ += sizeof value;
  }
  // `count` at most kRoom.
  void PutZeros(size_t count) {
    std::memset(Room(count), 0, count);
    pos_ += count;
  }
  void PadToAlignment() { PutZeros(format::AlignUp(pos_) - pos_); }
  // After writing straight through Room().
  void Advance(size_t count) {
    pos_ += count;
    MaybeChecksum();
  }
  void MaybeChecksum() {
    if (pos_ - crc_pos_ >= kPiece) Checksum();
  }
  uint32_t Checksum() {
    crc_ = Crc32c(crc_, base_ + (crc_pos_ - window_start_), pos_ - crc_pos_);
    crc_pos_ = pos_;
    return crc_;
  }
  // Hands what the window holds to the sink; a no-op for a whole packet.
  void Flush() {
    if (sink_ == nullptr || pos_ == window_start_) return;
    Checksum();
    base_ = sink_->Take(base_, pos_ - window_start_);
    window_start_ = pos_;
  }

  static constexpr size_t kPiece = 64 * 1024;
  // The most that one step writes straight through Room(): a piece and one
  // more value of the widest string (65535 units of two bytes).
  static constexpr size_t kRoom = kPiece + 2 * 65536;

 private:
  uint8_t* base_;
  size_t window_size_ = 0;
  PacketSink* sink_ = nullptr;
  size_t window_start_ = 0;  // the packet's offset of base_[0]
  size_t pos_ = 0;
  size_t crc_pos_ = 0;
  uint32_t crc_ = 0;
};

}  // namespace engine
