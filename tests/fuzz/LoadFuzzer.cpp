// Feeds arbitrary bytes to the packet loader. Whatever loads must then
// describe itself, order on every field, read its values and serialize in
// both forms; each serialization must load again and serialize to the same
// bytes in its own form. (Across forms bytes may differ where the binary
// form keeps what the XML form has no words for: the payload of a NaN, the
// unused bytes of a null value's slot.) A crash, a sanitizer report or a
// failed round trip is a finding.
#include <cstdlib>
#include <cstring>

#include "cdsengine.h"

namespace {

const cds_api& Api() {
  static const cds_api* api = cds_get_api(CDS_API_VERSION);
  return *api;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

void Exercise(cds_data* data) {
  size_t fields = 0, records = 0;
  Require(Api().field_count(data, &fields) == CDS_OK);
  Require(Api().record_count(data, &records) == CDS_OK);
  for (size_t f = 0; f < fields; ++f) {
    cds_field_info info;
    Require(Api().field_info(data, f, &info) == CDS_OK);
    Require(Api().set_order(data, &f, 1) == CDS_OK);
    for (size_t p = 0; p < records && p < 64; ++p) {
      cds_record_id id;
      size_t back;
      cds_value v;
      Require(Api().record_at(data, p, &id) == CDS_OK);
      Require(Api().position_of(data, id, &back) == CDS_OK && back == p);
      Require(Api().get_value(data, id, f, &v) == CDS_OK);
    }
  }
  size_t changes = 0;
  Require(Api().change_count(data, &changes) == CDS_OK);
}

// A packet the engine wrote loads, and writes itself again unchanged.
void RequireStable(const uint8_t* packet, size_t size) {
  cds_data* data = nullptr;
  cds_status status;
  cds_packet_form form;
  Require(Api().detect_form(packet, size, &form) == CDS_OK);
  Require(Api().load(packet, size, &data, &status) == CDS_CREATE_OK && status == CDS_OK);
  uint8_t* again = nullptr;
  size_t again_size = 0;
  Require(Api().save(data, form, &again, &again_size) == CDS_OK);
  Require(again_size == size && std::memcmp(again, packet, size) == 0);
  Api().release_packet(again);
  Api().release_data(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  cds_data* data = nullptr;
  cds_status status;
  Require(Api().load(bytes, size, &data, &status) == CDS_CREATE_OK);
  if (status != CDS_OK) {
    Require(data == nullptr && std::strlen(Api().last_error()) > 0);
    return 0;
  }
  Exercise(data);
  uint8_t* xml = nullptr;
  uint8_t* first = nullptr;
  size_t xml_size = 0, first_size = 0;
  Require(Api().save(data, CDS_FORM_XML, &xml, &xml_size) == CDS_OK);
  Require(Api().save(data, CDS_FORM_BINARY, &first, &first_size) == CDS_OK);
  Api().release_data(data);

  RequireStable(first, first_size);
  RequireStable(xml, xml_size);
  Api().release_packet(xml);
  Api().release_packet(first);
  return 0;
}
