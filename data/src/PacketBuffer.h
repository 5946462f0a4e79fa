#pragma once
// PacketBuffer: the bytes of one data packet, either read from a file or
// made by the engine's serialization. An engine packet is kept in the
// engine's own buffer, never copied: a packet holds the whole data, and
// each copy costs a fresh, page-faulted allocation (bench/README.md gives
// measured sizes). A later read of the file goes into an engine packet's
// memory (EngineBytes).

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/Files.h"

namespace data {

class PacketBuffer {
 public:
  using Release = void (*)(std::uint8_t*);

  explicit PacketBuffer(core::Bytes bytes) : bytes_(std::move(bytes)) {}
  explicit PacketBuffer(core::FileBuffer file) : file_(std::move(file)), fromFile_(true) {}
  // Takes ownership of an engine packet, freed with `release`.
  PacketBuffer(std::uint8_t* packet, std::size_t size, Release release)
      : packet_(packet), size_(size), release_(release) {}
  ~PacketBuffer() {
    if (packet_ != nullptr) release_(packet_);
  }
  PacketBuffer(const PacketBuffer&) = delete;
  PacketBuffer& operator=(const PacketBuffer&) = delete;

  const std::uint8_t* data() const {
    return packet_ != nullptr ? packet_ : fromFile_ ? file_.data() : bytes_.data();
  }
  std::size_t size() const {
    return packet_ != nullptr ? size_ : fromFile_ ? file_.size() : bytes_.size();
  }

  // An engine packet's memory, which is ours until it is released: a file
  // read can take it over (TakeOverBytes) instead of needing memory of its
  // own. nullptr for other packets.
  std::uint8_t* EngineBytes() { return packet_; }
  // After EngineBytes() was written: the first `size` bytes (at most the
  // former size) are now this packet.
  void TakeOverBytes(std::size_t size) {
    if (size <= size_) size_ = size;
  }

 private:
  core::Bytes bytes_;
  core::FileBuffer file_;
  bool fromFile_ = false;
  std::uint8_t* packet_ = nullptr;
  std::size_t size_ = 0;
  Release release_ = nullptr;
};

}  // namespace data
