#pragma once
// The binary packet read in pieces (docs/packet-format.md): its header,
// fields and properties become a description without records, and the rest
// is checked a piece at a time as the whole-packet reader checks it, so
// that memory does not grow with the records.

#include <cstdint>
#include <memory>

#include "binary_header.h"
#include "dataset.h"
#include "packet_stream.h"
#include "status.h"

namespace engine {

// Reads the packet from its start to the end of the properties section and
// its padding. Unsupported, having read at most the header, when the packet
// is not in the binary form.
Status ProbePacket(PacketStream& in, PacketOutline* outline, std::unique_ptr<Dataset>* description);

// Reads the rest, from the records section to the trailer, checking it.
// `description` gives the fields; its columns hold one null bitmap at a
// time and are left empty.
Status CheckPacketRest(PacketStream& in, const PacketOutline& outline, Dataset& description);

}  // namespace engine
