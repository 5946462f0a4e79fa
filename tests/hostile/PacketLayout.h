#pragma once
// Where the damage goes in a binary packet: every count, length and offset,
// every type tag, the sections and the trailer, found by walking the packet
// as docs/packet-format.md describes it. The walk stops quietly at the first
// thing that does not fit; whatever it found up to there is still used.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

struct NumberSlot {
  size_t offset;  // of its first byte
  int width;      // 2, 4 or 8 bytes, little-endian
  std::string what;
};

struct TypeTag {
  size_t offset;  // one byte
  std::string what;
};

// A length that says how many bytes follow it: setting it past the end makes
// a string that runs off the packet.
struct LengthSlot {
  size_t offset;
  int width;
  size_t data_start;  // where the bytes it counts begin
  std::string what;
};

struct Section {
  size_t offset;
  size_t size;
};

struct PacketLayout {
  size_t header_size = 0;
  std::vector<NumberSlot> numbers;
  std::vector<TypeTag> tags;
  std::vector<LengthSlot> lengths;
  std::vector<Section> sections;  // in directory order
  size_t directory_offset = 0;
  size_t directory_entry_size = 0;
};

inline constexpr size_t kHeaderSize = 112;
inline constexpr size_t kTrailerSize = 8;
inline constexpr uint8_t kMagic[8] = {0x89, 'C', 'D', 'S', '\r', '\n', 0x1A, '\n'};

PacketLayout MapPacket(const std::vector<uint8_t>& packet);

uint64_t ReadLe(const std::vector<uint8_t>& bytes, size_t offset, int width);
void WriteLe(std::vector<uint8_t>& bytes, size_t offset, int width, uint64_t value);

}  // namespace hostile
