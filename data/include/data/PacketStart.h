#pragma once
// A dataset's first bytes judged as the engine judges them: whether a file
// starts a packet of the binary form (so that it is not read as text), and
// whether a stream (standard input, a pipe, a device) starts any packet at
// all, so that one that starts none is refused before more of it is taken.

#include <cstddef>
#include <cstdint>

namespace data {

// How many first bytes decide (fewer only when the stream ends sooner).
std::size_t PacketStartSize();

// Throws EDBClient with the engine's text, the one an open of a file with
// these first bytes gives, when they start neither form of a packet;
// loads the engine library for that. Does nothing for no bytes.
void CheckPacketStart(const std::uint8_t* bytes, std::size_t size);

// True when `head`, a file's first bytes, starts a packet of the binary
// form, as the engine tells by them. Loads the engine library for that (so
// "Error loading MIDAS.DLL" may come from here).
bool StartsAsBinaryPacket(const std::uint8_t* head, std::size_t size);

}  // namespace data
