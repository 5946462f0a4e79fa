/*
 * Reads a dataset through the C table and appends it to one string: each field with its
 * properties, then the parameters, the records and the number of changes. Names and byte values
 * carry their length and every value a kind letter, so different contents do not run together into
 * the same text. The walk stops at the first failure, leaving `out` partly filled and `error`
 * naming the call.
 */
#include "Snapshot.h"

#include <cstring>

#include "EngineApi.h"

namespace testsupport {

namespace {

// The length in front keeps a ';' or a newline inside the data from passing for a separator: "ab"
// becomes 2:ab.
void AppendBytes(std::string& out, const void* data, size_t size) {
  out += std::to_string(size);
  out += ':';
  // With size 0 the pointer is not used, so it may be null.
  if (size != 0) out.append(static_cast<const char*>(data), size);
}

void AppendValue(std::string& out, const cds_value& v) {
  switch (v.kind) {
    case CDS_VK_NULL:
      out += "N";
      break;
    case CDS_VK_INT:
      out += "I" + std::to_string(v.u.i);
      break;
    case CDS_VK_DOUBLE: {
      uint64_t bits = 0;
      // Bits keep 0.0 and -0.0 apart and let a NaN equal itself, which decimal text or a
      // comparison would not. 1.0 gives D4607182418800017408.
      std::memcpy(&bits, &v.u.d, sizeof bits);
      out += "D" + std::to_string(bits);
      break;
    }
    case CDS_VK_BYTES:
      out += "B";
      AppendBytes(out, v.u.bytes.data, v.u.bytes.size);
      break;
    default:
      // A kind not known here is written by its number, so it still shows up in a comparison.
      out += "?" + std::to_string(static_cast<int>(v.kind));
      break;
  }
  out += ';';
}

// A parameter "id" holding the integer 5 gives the line "param 2:id=I5;".
void AppendProperty(std::string& out, const char* prefix, const char* name, size_t name_size,
                    const cds_value& value) {
  out += prefix;
  AppendBytes(out, name, name_size);
  out += '=';
  AppendValue(out, value);
  out += '\n';
}

}  // namespace

bool Snapshot(cds_data* data, std::string& out, std::string& error) {
  const cds_api& api = Api();
  // Returns false every time, so that each check below can return its result directly.
  auto failed = [&](const char* call) {
    error = std::string(call) + " failed on accepted data: " + LastError();
    return false;
  };
  out.clear();
  size_t fields = 0;
  if (api.field_count(data, &fields) != CDS_OK) return failed("field_count");
  out += "fields " + std::to_string(fields) + "\n";
  for (size_t f = 0; f < fields; ++f) {
    cds_field_info info{};
    if (api.field_info(data, f, &info) != CDS_OK) return failed("field_info");
    // The name is copied into `out` before the next engine call, so nothing depends on how long
    // the engine keeps it.
    AppendBytes(out, info.name, info.name_size);
    out += " t" + std::to_string(info.type) + " s" + std::to_string(info.size) + " p" +
           std::to_string(info.precision) + " f" + std::to_string(info.flags) + "\n";
    size_t props = 0;
    if (api.field_prop_count(data, f, &props) != CDS_OK) return failed("field_prop_count");
    for (size_t p = 0; p < props; ++p) {
      const char* name = nullptr;
      size_t name_size = 0;
      cds_value value{};
      if (api.field_prop_at(data, f, p, &name, &name_size, &value) != CDS_OK)
        return failed("field_prop_at");
      AppendProperty(out, "  prop ", name, name_size, value);
    }
  }
  size_t params = 0;
  if (api.param_count(data, &params) != CDS_OK) return failed("param_count");
  for (size_t p = 0; p < params; ++p) {
    const char* name = nullptr;
    size_t name_size = 0;
    cds_value value{};
    if (api.param_at(data, p, &name, &name_size, &value) != CDS_OK) return failed("param_at");
    AppendProperty(out, "param ", name, name_size, value);
  }
  size_t records = 0;
  if (api.record_count(data, &records) != CDS_OK) return failed("record_count");
  out += "records " + std::to_string(records) + "\n";
  for (size_t r = 0; r < records; ++r) {
    cds_record_id id = 0;
    if (api.record_at(data, r, &id) != CDS_OK) return failed("record_at");
    size_t position = 0;
    if (api.position_of(data, id, &position) != CDS_OK) return failed("position_of");
    // Looking up the id must lead back to the row it came from. No call failed here, so the
    // message is built from the two positions and not from LastError().
    if (position != r) {
      error = "position_of(record_at(" + std::to_string(r) + ")) is " + std::to_string(position);
      return false;
    }
    // Values follow the order of the field lines above, so they need no names: a row of 7 and null
    // reads "I7;N;".
    for (size_t f = 0; f < fields; ++f) {
      cds_value value{};
      if (api.get_value(data, id, f, &value) != CDS_OK) return failed("get_value");
      AppendValue(out, value);
    }
    out += '\n';
  }
  size_t changes = 0;
  if (api.change_count(data, &changes) != CDS_OK) return failed("change_count");
  out += "changes " + std::to_string(changes) + "\n";
  return true;
}

}  // namespace testsupport
