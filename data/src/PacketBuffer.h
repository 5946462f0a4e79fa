#pragma once
// PacketBuffer: the bytes of one data packet, either read from a file or
// made by the engine's serialization. An engine packet is kept in the
// engine's own buffer, never copied: at 10^6 records a packet is about
// 90 MB, and each copy costs a fresh, page-faulted allocation.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/Files.h"

namespace data {

class PacketBuffer {
 public:
  using Release = void (*)(std::uint8_t*);

  explicit PacketBuffer(core::Bytes bytes) : bytes_(std::move(bytes)) {}
  // Takes ownership of an engine packet, freed with `release`.
  PacketBuffer(std::uint8_t* packet, std::size_t size, Release release)
      : packet_(packet), size_(size), release_(release) {}
  ~PacketBuffer() {
    if (packet_ != nullptr) release_(packet_);
  }
  PacketBuffer(const PacketBuffer&) = delete;
  PacketBuffer& operator=(const PacketBuffer&) = delete;

  const std::uint8_t* data() const { return packet_ != nullptr ? packet_ : bytes_.data(); }
  std::size_t size() const { return packet_ != nullptr ? size_ : bytes_.size(); }

 private:
  core::Bytes bytes_;
  std::uint8_t* packet_ = nullptr;
  std::size_t size_ = 0;
  Release release_ = nullptr;
};

}  // namespace data
