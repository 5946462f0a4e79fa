// The size a binary packet's header declares, checked against the size the
// caller has before it reads the rest: a file whose header gives another
// size is refused without its bytes ever being read into memory, and so is
// one that starts neither form. The texts are the ones the full load and
// the reader in pieces give for the same damage.

#include <cstring>

#include "binary_read_util.h"
#include "packet_format.h"
#include "packet_io.h"

namespace engine {

Status CheckPacketLength(const uint8_t* first, size_t first_size, uint64_t packet_size) {
  // The declared size first, where the bytes hold it: a packet cut short
  // is told by the size it should have, whoever reads it.
  if (first_size >= format::kOffTotalSize + sizeof(uint64_t)) {
    const uint64_t total = binary_read::Load<uint64_t>(first + format::kOffTotalSize);
    if (total != packet_size) {
      return Status::Corruption("the header gives a size of " + binary_read::Num(total) +
                                " bytes but the packet has " + binary_read::Num(packet_size));
    }
  }
  constexpr size_t kMinimum = format::kHeaderSize + format::kTrailerSize;
  if (packet_size < kMinimum) {
    return Status::Corruption("the packet has " + binary_read::Num(packet_size) +
                              " bytes, fewer than its header and trailer (" +
                              binary_read::Num(kMinimum) + ")");
  }
  return Status::OK();
}

Status CheckDeclaredSize(const uint8_t* prefix, size_t prefix_size, uint64_t packet_size) {
  if (prefix_size == 0) return Status::OK();  // nothing to judge: an empty file
  cds_packet_form form = CDS_FORM_BINARY;
  CDS_RETURN_IF_ERROR(DetectForm(prefix, prefix_size, &form));
  // Only the binary form declares its size.
  if (form != CDS_FORM_BINARY) return Status::OK();
  return CheckPacketLength(prefix, prefix_size, packet_size);
}

}  // namespace engine
