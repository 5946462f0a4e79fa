#include "SchemaData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

namespace bench {
namespace {

constexpr uint64_t kSeed = 20240601;
// Day numbers (0001-01-01 is day 1) of 2000-01-01 and 2031-01-01.
constexpr double kDay2000 = 730120;
constexpr double kDay2031 = 741442;

void Die(const char* what) {
  std::fprintf(stderr, "benchmark data: %s: %s\n", what, Api().last_error());
  std::abort();
}

SchemaRows Generate(size_t count, bool string_key) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static const char kAlnum[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937_64 rng(kSeed + count * 2 + (string_key ? 1 : 0));
  auto text = [&](const char* alphabet, size_t alphabet_size, size_t length) {
    std::string s(length, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet_size];
    return s;
  };
  SchemaRows r;
  r.string_key = string_key;
  for (size_t i = 0; i < count; ++i) {
    if (string_key) {
      r.t1_text.push_back(text(kAlnum, 62, 16));
    } else {
      r.t1.push_back(static_cast<int32_t>(static_cast<uint32_t>(rng())));
    }
    r.name.push_back(text(kLetters, 52, 8 + rng() % 17));
    r.amount.push_back(std::uniform_real_distribution<double>(0, 1e6)(rng));
    r.qty.push_back(static_cast<int32_t>(rng() % 1000));
    r.created.push_back(std::uniform_real_distribution<double>(kDay2000, kDay2031)(rng));
    r.note_null.push_back(rng() % 10 == 0);
    r.note.push_back(text(kAlnum, 62, rng() % 41));
    r.flag.push_back(rng() % 2 == 1);
  }
  return r;
}

std::vector<uint8_t> MakePacket(const SchemaRows& r) {
  auto field = [](const char* name, cds_field_type type, uint32_t size) {
    return cds_field_info{name, std::strlen(name), type, size, 0, 0};
  };
  const cds_field_info fields[] = {
      r.string_key ? field("t1", CDS_FT_STRING, 16) : field("t1", CDS_FT_INT32, 0),
      field("name", CDS_FT_STRING, 24),
      field("amount", CDS_FT_FLOAT, 0),
      field("qty", CDS_FT_INT32, 0),
      field("created", CDS_FT_DATETIME, 0),
      field("note", CDS_FT_STRING, 40),
      field("flag", CDS_FT_BOOLEAN, 0)};
  cds_data* data = nullptr;
  cds_status status;
  if (Api().create_data(fields, 7, &data, &status) != CDS_CREATE_OK || status != CDS_OK)
    Die("create");
  cds_value v[7] = {};
  auto bytes = [](cds_value& value, const std::string& s) {
    value.kind = CDS_VK_BYTES;
    value.u.bytes.data = s.data();
    value.u.bytes.size = s.size();
  };
  for (size_t i = 0; i < r.size(); ++i) {
    if (r.string_key) {
      bytes(v[0], r.t1_text[i]);
    } else {
      v[0].kind = CDS_VK_INT;
      v[0].u.i = r.t1[i];
    }
    bytes(v[1], r.name[i]);
    v[2].kind = CDS_VK_DOUBLE;
    v[2].u.d = r.amount[i];
    v[3].kind = CDS_VK_INT;
    v[3].u.i = r.qty[i];
    v[4].kind = CDS_VK_DOUBLE;
    v[4].u.d = r.created[i];
    if (r.note_null[i]) {
      v[5].kind = CDS_VK_NULL;
    } else {
      bytes(v[5], r.note[i]);
    }
    v[6].kind = CDS_VK_INT;
    v[6].u.i = r.flag[i];
    cds_record_id id;
    if (Api().insert(data, CDS_NO_RECORD, v, 7, &id) != CDS_OK) Die("insert");
  }
  if (Api().merge_changes(data) != CDS_OK) Die("merge");
  uint8_t* packet = nullptr;
  size_t size = 0;
  if (Api().save(data, CDS_FORM_BINARY, &packet, &size) != CDS_OK) Die("save");
  std::vector<uint8_t> out(packet, packet + size);
  Api().release_packet(packet);
  Api().release_data(data);
  return out;
}

}  // namespace

const cds_api& Api() {
  static const cds_api* api = cds_get_api(CDS_API_VERSION);
  return *api;
}

const SchemaRows& Rows(size_t count, bool string_key) {
  static std::map<std::pair<size_t, bool>, SchemaRows> cache;
  auto key = std::make_pair(count, string_key);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Generate(count, string_key)).first;
  return it->second;
}

const std::vector<uint8_t>& Packet(size_t count, bool string_key) {
  static std::map<std::pair<size_t, bool>, std::vector<uint8_t>> cache;
  auto key = std::make_pair(count, string_key);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, MakePacket(Rows(count, string_key))).first;
  return it->second;
}

cds_data* LoadOrDie(const std::vector<uint8_t>& packet) {
  cds_data* data = nullptr;
  cds_status status;
  if (Api().load(packet.data(), packet.size(), &data, &status) != CDS_CREATE_OK ||
      status != CDS_OK) {
    Die("load");
  }
  return data;
}

size_t FieldIndex(const cds_data* data, const char* name) {
  size_t count = 0;
  Api().field_count(data, &count);
  for (size_t f = 0; f < count; ++f) {
    cds_field_info info;
    Api().field_info(data, f, &info);
    if (info.name_size == std::strlen(name) && std::memcmp(info.name, name, info.name_size) == 0)
      return f;
  }
  Die("field");
  return 0;
}

}  // namespace bench
