/*
 * Pulls bytes in order from the caller's read function, looping over short reads until a request
 * is filled, and advances the position with each. Padding goes through the checksummed read too;
 * ReadUnchecked alone leaves the CRC as it was.
 */
#include "packet_stream.h"

#include <algorithm>
#include <string>

#include "crc32c.h"

namespace engine {

Status PacketStream::ReadUnchecked(void* into, size_t n) {
  auto* at = static_cast<uint8_t*>(into);
  while (n > 0) {
    size_t got = 0;
    // A reported count above `n` would make the unsigned `n -= got` wrap, so it is treated as a
    // failed read.
    if (read_(context_, at, n, &got) != 0 || got > n) {
      return Status::Unsupported("the packet could not be read");
    }
    if (got == 0) {
      return Status::Corruption("the data ends after " + std::to_string(pos_) + " of " +
                                std::to_string(size_) + " bytes");
    }
    at += got;
    n -= got;
    pos_ += got;
  }
  return Status::OK();
}

Status PacketStream::Read(void* into, size_t n) {
  CDS_RETURN_IF_ERROR(ReadUnchecked(into, n));
  crc_ = Crc32c(crc_, into, n);
  return Status::OK();
}

Status PacketStream::ReadPadding(uint64_t n, bool* zero) {
  uint8_t piece[64];
  *zero = true;
  while (n > 0) {
    const size_t step = static_cast<size_t>(std::min<uint64_t>(n, sizeof piece));
    CDS_RETURN_IF_ERROR(Read(piece, step));
    *zero = *zero && std::all_of(piece, piece + step, [](uint8_t b) { return b == 0; });
    n -= step;
  }
  return Status::OK();
}

}  // namespace engine
