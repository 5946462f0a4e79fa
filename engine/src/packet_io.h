#pragma once
// Reading and writing the two forms of a packet.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "buffer.h"
#include "dataset.h"
#include "status.h"

namespace engine {

// From the first CDS_SIZE_CHECK_PREFIX bytes at most; Corruption when
// they start neither form.
Status DetectForm(const uint8_t* packet, size_t size, cds_packet_form* form);
// Refuses, from its first bytes, a packet that starts neither form, or
// whose header declares a size other than `packet_size`.
Status CheckDeclaredSize(const uint8_t* prefix, size_t prefix_size, uint64_t packet_size);
// For bytes that start the binary form: the header's declared size
// against `packet_size` (where `first` holds it), then the least size a
// packet has. The one check of a packet's length every reader makes.
Status CheckPacketLength(const uint8_t* first, size_t first_size, uint64_t packet_size);

// Each reader checks everything before it is used; a damaged packet gives a
// Corruption status that says where and what. The binary reader shares the
// records' large blocks among up to `threads` threads, with the same result
// (the same error, the first in the packet's order) for any number.
Status LoadBinary(const uint8_t* packet, size_t size, std::unique_ptr<Dataset>* out,
                  unsigned threads = 1);
Status LoadXml(const uint8_t* packet, size_t size, std::unique_ptr<Dataset>* out);

Status SaveBinary(const Dataset& data, Buffer* out);
Status SaveXml(const Dataset& data, Buffer* out);

class PacketSink;
// The binary form, made through a window of `window_size` bytes (at least
// PacketWriter::kRoom) that `sink` empties each time it fills and once at
// the end; the bytes are those SaveBinary writes.
Status SaveBinaryStreamed(const Dataset& data, uint8_t* window, size_t window_size,
                          PacketSink* sink);

// Which slots become the packet's rows: the records in default order, then
// the before-images the log names. `direct` when row r is slot r.
struct SavePlan {
  bool direct = false;
  uint32_t rows = 0;
  uint32_t live = 0;
  std::vector<uint32_t> slots;  // row -> slot, unless direct
  std::vector<LogEntry> log;    // naming rows, not slots
};
SavePlan PlanSave(const Dataset& data);

}  // namespace engine
