// Feeds arbitrary bytes to the packet loader. Whatever loads must describe
// itself, order on every field, read its values, parameters and properties,
// and serialize in both forms; each serialization must load again and
// serialize to the same bytes in its own form. (Across forms bytes may
// differ where the binary form keeps what the XML form has no words for: the
// payload of a NaN, the unused bytes of a null value's slot.) A crash, a
// sanitizer report or a failed round trip is a finding. The binary form is
// also read in pieces: probe_packet and check_packet must take what load
// takes and refuse what it refuses.
//
// --form=binary or --form=xml passes over inputs of the other form, so the
// fuzzer's time goes to one reader; without it (or with --form=any) every
// input goes to the loader. libFuzzer leaves flags that start with "--" to
// the target.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "EngineApi.h"

namespace {

using testsupport::Api;

enum class Mode { kAny, kBinary, kXml };
Mode g_mode = Mode::kAny;

void Require(bool condition) {
  if (!condition) std::abort();
}

// Whether the input goes to the loader in the mode chosen.
bool Wanted(const uint8_t* bytes, size_t size) {
  if (g_mode == Mode::kAny) return true;
  cds_packet_form form;
  if (Api().detect_form(bytes, size, &form) != CDS_OK) return false;
  return form == (g_mode == Mode::kXml ? CDS_FORM_XML : CDS_FORM_BINARY);
}

void ReadProps(cds_data* data, size_t field, size_t count, bool params) {
  for (size_t p = 0; p < count; ++p) {
    const char* name = nullptr;
    size_t name_size = 0;
    cds_value value;
    Require((params ? Api().param_at(data, p, &name, &name_size, &value)
                    : Api().field_prop_at(data, field, p, &name, &name_size, &value)) == CDS_OK);
  }
}

void ReadEverything(cds_data* data) {
  size_t fields = 0, records = 0, params = 0, changes = 0;
  Require(Api().field_count(data, &fields) == CDS_OK);
  Require(Api().record_count(data, &records) == CDS_OK);
  Require(Api().param_count(data, &params) == CDS_OK);
  Require(Api().change_count(data, &changes) == CDS_OK);
  ReadProps(data, 0, params, true);
  for (size_t f = 0; f < fields; ++f) {
    cds_field_info info;
    size_t props = 0;
    Require(Api().field_info(data, f, &info) == CDS_OK);
    Require(Api().field_prop_count(data, f, &props) == CDS_OK);
    ReadProps(data, f, props, false);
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
  cds_packet_form detected;
  Require(Api().detect_form(packet, size, &detected) == CDS_OK && detected == form);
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

// Hands the input out a few bytes at a time, the count chosen by the input.
struct Pieces {
  const uint8_t* bytes;
  size_t size;
  size_t step;
  size_t pos = 0;
  static int Read(void* context, void* buffer, size_t size, size_t* got) {
    auto* p = static_cast<Pieces*>(context);
    *got = std::min({size, p->step, p->size - p->pos});
    std::memcpy(buffer, p->bytes + p->pos, *got);
    p->pos += *got;
    return 0;
  }
};

void RequirePiecesAgree(const uint8_t* bytes, size_t size, bool loaded) {
  const size_t step = 1 + (size == 0 ? 0 : bytes[size / 2] % 97);
  Pieces checked{bytes, size, step};
  cds_packet_summary summary;
  const cds_status status = Api().check_packet(Pieces::Read, &checked, size, &summary);
  if (status == CDS_UNSUPPORTED) {  // not the binary form: load judges alone
    cds_packet_form form;
    Require(Api().detect_form(bytes, size, &form) != CDS_OK || form == CDS_FORM_XML);
    return;
  }
  Require((status == CDS_OK) == loaded);
  Pieces probed{bytes, size, step};
  cds_data* description = nullptr;
  if (Api().probe_packet(Pieces::Read, &probed, size, &description, &summary) == CDS_OK) {
    Api().release_data(description);
  } else {
    Require(!loaded);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string_view arg = (*argv)[i];
    if (arg.substr(0, 7) != "--form=") continue;
    const std::string_view form = arg.substr(7);
    if (form == "binary") {
      g_mode = Mode::kBinary;
    } else if (form == "xml") {
      g_mode = Mode::kXml;
    } else if (form == "any") {
      g_mode = Mode::kAny;
    } else {
      std::fprintf(stderr, "--form takes binary, xml or any\n");
      std::exit(2);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (!Wanted(bytes, size)) return 0;
  cds_data* data = nullptr;
  cds_status status = CDS_OK;
  Require(Api().load(bytes, size, &data, &status) == CDS_CREATE_OK);
  RequirePiecesAgree(bytes, size, data != nullptr);
  if (data == nullptr) {
    Require(status != CDS_OK && std::strlen(Api().last_error()) > 0);
    return 0;
  }
  Require(status == CDS_OK);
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
