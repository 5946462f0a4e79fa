// The size a binary packet's header declares, checked against the size the
// caller has before it reads the rest: a file whose header gives another
// size is refused without its bytes ever being read into memory. The text
// is the one the full load gives for the same damage.

#include <cstring>

#include "binary_read_util.h"
#include "packet_format.h"
#include "packet_io.h"

namespace engine {

Status CheckDeclaredSize(const uint8_t* prefix, size_t prefix_size, uint64_t packet_size) {
  // Only the binary form declares its size; anything else, or a prefix too
  // short to hold the size, is for the load to judge.
  if (prefix_size < format::kOffTotalSize + sizeof(uint64_t) ||
      std::memcmp(prefix, format::kMagic, sizeof format::kMagic) != 0) {
    return Status::OK();
  }
  const uint64_t total = binary_read::Load<uint64_t>(prefix + format::kOffTotalSize);
  if (total == packet_size) return Status::OK();
  return Status::Corruption("the header gives a size of " + binary_read::Num(total) +
                            " bytes but the packet has " + binary_read::Num(packet_size));
}

}  // namespace engine
