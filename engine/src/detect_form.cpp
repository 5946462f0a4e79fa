/*
 * Tells a packet's form from its opening bytes alone, trying the binary magic first and the XML
 * declaration second. Data that matches neither is reported as corruption, and the caller's form
 * is then left as it was.
 */
#include <cstring>

#include "packet_format.h"
#include "packet_io.h"

namespace engine {

Status DetectForm(const uint8_t* packet, size_t size, cds_packet_form* form) {
  if (size >= sizeof format::kMagic &&
      std::memcmp(packet, format::kMagic, sizeof format::kMagic) == 0) {
    *form = CDS_FORM_BINARY;
    return Status::OK();
  }
  // The XML form: an optional UTF-8 byte order mark, blanks, then "<?xml".
  size_t i = 0;
  if (size >= 3 && packet[0] == 0xEF && packet[1] == 0xBB && packet[2] == 0xBF) i = 3;
  while (i < size &&
         (packet[i] == ' ' || packet[i] == '\t' || packet[i] == '\r' || packet[i] == '\n'))
    ++i;
  static constexpr char kXml[] = "<?xml";
  // The skipping above stops at size, so the subtraction cannot wrap; the - 1 leaves out the
  // literal's closing zero.
  if (size - i >= sizeof kXml - 1 && std::memcmp(packet + i, kXml, sizeof kXml - 1) == 0) {
    *form = CDS_FORM_XML;
    return Status::OK();
  }
  return Status::Corruption("the data is neither a binary nor an XML data packet");
}

}  // namespace engine
