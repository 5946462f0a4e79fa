// Feeds one form of packet to the loader: CDS_FUZZ_FORM picks which
// (CDS_FORM_XML or CDS_FORM_BINARY). Inputs in the other form are passed
// over, so the fuzzer's time goes to one reader. Whatever loads must read
// back, serialize in both forms, and each serialization must load again and
// serialize to the same bytes in its own form. A crash, a sanitizer report
// or a failed round trip is a finding.
#include <cstdlib>
#include <cstring>

#include "cdsengine.h"

#ifndef CDS_FUZZ_FORM
#error "CDS_FUZZ_FORM must name the form to fuzz"
#endif

namespace {

const cds_api& Api() {
  static const cds_api* api = cds_get_api(CDS_API_VERSION);
  return *api;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

void ReadEverything(cds_data* data) {
  size_t fields = 0, records = 0, params = 0, changes = 0;
  Require(Api().field_count(data, &fields) == CDS_OK);
  Require(Api().record_count(data, &records) == CDS_OK);
  Require(Api().param_count(data, &params) == CDS_OK);
  Require(Api().change_count(data, &changes) == CDS_OK);
  for (size_t p = 0; p < params; ++p) {
    const char* name = nullptr;
    size_t name_size = 0;
    cds_value value;
    Require(Api().param_at(data, p, &name, &name_size, &value) == CDS_OK);
  }
  for (size_t f = 0; f < fields; ++f) {
    cds_field_info info;
    size_t props = 0;
    Require(Api().field_info(data, f, &info) == CDS_OK);
    Require(Api().field_prop_count(data, f, &props) == CDS_OK);
    for (size_t p = 0; p < props; ++p) {
      const char* name = nullptr;
      size_t name_size = 0;
      cds_value value;
      Require(Api().field_prop_at(data, f, p, &name, &name_size, &value) == CDS_OK);
    }
    Require(Api().set_order(data, &f, 1) == CDS_OK);
    for (size_t r = 0; r < records && r < 64; ++r) {
      cds_record_id id;
      size_t back;
      cds_value v;
      Require(Api().record_at(data, r, &id) == CDS_OK);
      Require(Api().position_of(data, id, &back) == CDS_OK && back == r);
      Require(Api().get_value(data, id, f, &v) == CDS_OK);
    }
  }
}

// A packet the engine wrote loads, and writes itself again unchanged.
void RequireStable(const uint8_t* packet, size_t size, cds_packet_form form) {
  cds_data* data = nullptr;
  cds_status status;
  Require(Api().load(packet, size, &data, &status) == CDS_CREATE_OK && data != nullptr);
  uint8_t* again = nullptr;
  size_t again_size = 0;
  Require(Api().save(data, form, &again, &again_size) == CDS_OK);
  Require(again_size == size && std::memcmp(again, packet, size) == 0);
  Api().release_packet(again);
  Api().release_data(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  cds_packet_form form;
  if (Api().detect_form(bytes, size, &form) != CDS_OK || form != CDS_FUZZ_FORM) return 0;
  cds_data* data = nullptr;
  cds_status status = CDS_OK;
  Require(Api().load(bytes, size, &data, &status) == CDS_CREATE_OK);
  if (data == nullptr) {
    Require(status != CDS_OK && std::strlen(Api().last_error()) > 0);
    return 0;
  }
  ReadEverything(data);
  uint8_t* xml = nullptr;
  uint8_t* binary = nullptr;
  size_t xml_size = 0, binary_size = 0;
  Require(Api().save(data, CDS_FORM_XML, &xml, &xml_size) == CDS_OK);
  Require(Api().save(data, CDS_FORM_BINARY, &binary, &binary_size) == CDS_OK);
  Api().release_data(data);
  RequireStable(xml, xml_size, CDS_FORM_XML);
  RequireStable(binary, binary_size, CDS_FORM_BINARY);
  Api().release_packet(xml);
  Api().release_packet(binary);
  return 0;
}
