#include "data/PacketStart.h"

#include "EngineTable.h"

namespace data {

std::size_t PacketStartSize() { return CDS_SIZE_CHECK_PREFIX; }

void CheckPacketStart(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return;
  const cds_api& api = engine::RequireApi();
  cds_packet_form form = CDS_FORM_BINARY;
  const cds_status status = api.detect_form(bytes, size, &form);
  if (status != CDS_OK) engine::ThrowEngineError(status);
}

bool StartsAsBinaryPacket(const std::uint8_t* head, std::size_t size) {
  const cds_api& api = engine::RequireApi();
  cds_packet_form form = CDS_FORM_XML;
  return api.detect_form(head, size, &form) == CDS_OK && form == CDS_FORM_BINARY;
}

}  // namespace data
