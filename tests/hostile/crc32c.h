#pragma once
// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78), written here from
// the packet format's description rather than borrowed from the engine, so
// the damage generator does not share a fault with the code it checks.

#include <cstddef>
#include <cstdint>

namespace hostile {

uint32_t Crc32c(const uint8_t* data, size_t size);

}  // namespace hostile
