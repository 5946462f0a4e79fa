#pragma once
// The first bytes of a dataset that comes as a stream (standard input, a
// pipe, a device), judged before more of it is taken: a stream that starts
// no packet is refused at once rather than kept whole first.

#include <cstddef>
#include <cstdint>

namespace data {

// How many first bytes decide (fewer only when the stream ends sooner).
std::size_t PacketStartSize();

// Throws EDBClient with the engine's text, the one an open of a file with
// these first bytes gives, when they start neither form of a packet;
// loads the engine library for that. Does nothing for no bytes.
void CheckPacketStart(const std::uint8_t* bytes, std::size_t size);

}  // namespace data
