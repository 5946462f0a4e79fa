#pragma once
// Binary packets of the older version, for the tests that check it still
// loads: the engine writes only the newer one. Written here from the
// format's description (docs/packet-format.md), not from the engine's code.

#include <cstdint>
#include <vector>

namespace testsupport {

// The version 1 form of a valid version 2 packet: the same header, sections
// and log, with every string and wide-string block widened to fixed slots
// (u16 length, the value, zeros to the slot's end) and the offsets, sizes,
// version and checksum made to agree. Returns an empty packet when the
// input is not a version 2 packet it can walk.
std::vector<uint8_t> ToSlotStrings(const std::vector<uint8_t>& packet);

}  // namespace testsupport
