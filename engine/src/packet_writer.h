#pragma once
// Writes a packet front to back into a block of known size, folding each
// stretch into the running checksum while it is still in cache.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "crc32c.h"
#include "packet_format.h"

namespace engine {

class PacketWriter {
 public:
  explicit PacketWriter(uint8_t* base) : base_(base) {}

  size_t pos() const { return pos_; }
  uint8_t* here() { return base_ + pos_; }

  void Put(const void* bytes, size_t count) {
    while (count > 0) {
      size_t piece = count < kPiece ? count : kPiece;
      std::memcpy(base_ + pos_, bytes, piece);
      pos_ += piece;
      bytes = static_cast<const uint8_t*>(bytes) + piece;
      count -= piece;
      MaybeChecksum();
    }
  }
  template <typename T>
  void PutScalar(T value) {
    std::memcpy(base_ + pos_, &value, sizeof value);
    pos_ += sizeof value;
  }
  void PutZeros(size_t count) {
    std::memset(base_ + pos_, 0, count);
    pos_ += count;
  }
  void PadToAlignment() { PutZeros(format::AlignUp(pos_) - pos_); }
  // After writing straight through here().
  void Advance(size_t count) {
    pos_ += count;
    MaybeChecksum();
  }
  void MaybeChecksum() {
    if (pos_ - crc_pos_ >= kPiece) Checksum();
  }
  uint32_t Checksum() {
    crc_ = Crc32c(crc_, base_ + crc_pos_, pos_ - crc_pos_);
    crc_pos_ = pos_;
    return crc_;
  }

  static constexpr size_t kPiece = 64 * 1024;

 private:
  uint8_t* base_;
  size_t pos_ = 0;
  size_t crc_pos_ = 0;
  uint32_t crc_ = 0;
};

}  // namespace engine
