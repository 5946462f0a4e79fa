#pragma once
// A packet read in pieces through the caller's cds_read_fn, in order from
// its first byte, with the checksum of every byte read kept as it goes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cdsengine.h"
#include "status.h"

namespace engine {

class PacketStream {
 public:
  PacketStream(cds_read_fn read, void* context, uint64_t size)
      : read_(read), context_(context), size_(size) {}

  uint64_t pos() const { return pos_; }
  uint64_t size() const { return size_; }
  uint32_t crc() const { return crc_; }

  // The next `n` bytes into `into`, folded into the checksum. Unsupported
  // when the reader fails, Corruption when the bytes end before the size.
  Status Read(void* into, size_t n);
  // The same without the checksum: the trailer, which holds it.
  Status ReadUnchecked(void* into, size_t n);
  // The next `n` bytes, in pieces; `zero` is false when one is not 0.
  Status ReadPadding(uint64_t n, bool* zero);

 private:
  cds_read_fn read_;
  void* context_;
  uint64_t size_;
  uint64_t pos_ = 0;
  uint32_t crc_ = 0;
};

// A scratch block reused for the pieces of a column.
using Piece = std::vector<uint8_t>;

}  // namespace engine
