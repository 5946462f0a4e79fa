// The form of a packet is told by its first bytes alone, the same bytes
// whoever asks: the whole load, the header-first check of a file and the
// reader in pieces. Bytes that start neither form are refused before more
// of them is read.

#include <cstring>

#include "cdsengine.h"
#include "packet_format.h"
#include "packet_io.h"

namespace engine {

Status DetectForm(const uint8_t* packet, size_t size, cds_packet_form* form) {
  if (size >= sizeof format::kMagic &&
      std::memcmp(packet, format::kMagic, sizeof format::kMagic) == 0) {
    *form = CDS_FORM_BINARY;
    return Status::OK();
  }
  // The XML form: an optional UTF-8 byte order mark, blanks, then "<?xml",
  // all within the bytes the header-first check looks at.
  static constexpr char kXml[] = "<?xml";
  const size_t limit = size < CDS_SIZE_CHECK_PREFIX ? size : CDS_SIZE_CHECK_PREFIX;
  size_t i = 0;
  if (limit >= 3 && packet[0] == 0xEF && packet[1] == 0xBB && packet[2] == 0xBF) i = 3;
  while (i < limit &&
         (packet[i] == ' ' || packet[i] == '\t' || packet[i] == '\r' || packet[i] == '\n'))
    ++i;
  if (limit - i >= sizeof kXml - 1 && std::memcmp(packet + i, kXml, sizeof kXml - 1) == 0) {
    *form = CDS_FORM_XML;
    return Status::OK();
  }
  return Status::Corruption("the data is neither a binary nor an XML data packet");
}

}  // namespace engine
