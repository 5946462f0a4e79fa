#pragma once
// The binary form's header after its signature (docs/packet-format.md): its
// words, its counts and its directory of sections, checked in the order of
// the bytes by the whole-packet reader and by the reader in pieces alike, so
// that each damage has one text.

#include <cstdint>

#include "packet_format.h"
#include "status.h"

namespace engine {

struct PacketOutline {
  uint16_t version = 0;
  uint32_t field_count = 0, prop_count = 0, rows = 0, live = 0, log_count = 0;
  struct Section {
    uint64_t offset = 0;
    uint64_t size = 0;
  } sections[format::kSectionCount];
};

namespace binary_read {

inline constexpr const char* kSectionNames[] = {"fields", "properties", "records", "log"};

// The header `h` (format::kHeaderSize bytes) of a packet of `n` bytes: its
// version, its own size, its reserved words, the total size and the counts,
// which go into `o`.
Status CheckCounts(const uint8_t* h, uint64_t n, PacketOutline* o);

// The directory in `h`: the sections lie in order, each at the 8-byte
// boundary after the one before, and the last ends where the trailer
// starts; they go into `o`. With `whole`, the packet's bytes, the padding
// after each section is checked to be zeros as well (a reader in pieces
// checks it as it comes).
Status CheckDirectory(const uint8_t* h, uint64_t n, PacketOutline* o, const uint8_t* whole);

}  // namespace binary_read
}  // namespace engine
