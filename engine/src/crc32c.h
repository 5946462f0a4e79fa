#pragma once
// CRC-32C (Castagnoli), the packet's checksum. Folds with carry-less
// multiplies or uses the SSE4.2 instruction when the processor has them, a
// table otherwise; all give the same value.

#include <cstddef>
#include <cstdint>

namespace engine {

// Extends `crc` (0 to start) over `size` bytes; returns the finished CRC,
// which can be passed back in to continue over the following bytes.
uint32_t Crc32c(uint32_t crc, const void* data, size_t size);
// The same by the table alone, the reference the faster ways are held to.
uint32_t Crc32cPortable(uint32_t crc, const void* data, size_t size);
// The CRC of bytes A then B from the CRC of A, the CRC of B (each from 0)
// and B's length, so stretches checksummed apart give the whole's CRC.
uint32_t Crc32cJoin(uint32_t crc_a, uint32_t crc_b, uint64_t size_b);

}  // namespace engine
