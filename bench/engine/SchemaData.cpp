/*
 * Draws seeded random records, inserts them through the engine's API and saves the result as a
 * binary packet. Rows and packets are made on first request and cached by record count and key
 * variant, so benchmarks of the same size share one copy. A separate path for large counts draws
 * the same records one at a time straight into the engine. A failed create, insert, merge, save or
 * load aborts the process, so callers have no error to handle.
 */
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

// One record of the schema, drawn from the generator in the schema's order.
struct Row {
  int32_t t1 = 0;
  std::string t1_text, name, note;
  double amount = 0, created = 0;
  int32_t qty = 0;
  bool note_null = false, flag = false;
};

// The sequence depends only on the count and the variant. Doubling the count leaves the low bit
// for the variant: 10000 records seed with kSeed + 20000, or + 20001 with string keys. The rows of
// a small count are therefore not the first rows of a larger one.
class RowSource {
 public:
  RowSource(size_t count, bool string_key)
      : rng_(kSeed + count * 2 + (string_key ? 1 : 0)), string_key_(string_key) {}

  // The order and number of the draws are part of the data: adding, dropping or moving one changes
  // the values after it. Only the key of the source's variant is set; the other keeps what it
  // held.
  void Next(Row& r) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static const char kAlnum[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (string_key_) {
      Text(r.t1_text, kAlnum, 62, 16);
    } else {
      // Keeps the low 32 bits of the draw, so negative keys occur as well.
      r.t1 = static_cast<int32_t>(static_cast<uint32_t>(rng_()));
    }
    // The remainder is 0 to 16, which makes the length 8 to 24, the size CreateSchema declares for
    // this field.
    Text(r.name, kLetters, 52, 8 + rng_() % 17);
    r.amount = std::uniform_real_distribution<double>(0, 1e6)(rng_);
    r.qty = static_cast<int32_t>(rng_() % 1000);
    r.created = std::uniform_real_distribution<double>(kDay2000, kDay2031)(rng_);
    r.note_null = rng_() % 10 == 0;
    // Drawn even when the note is null; Insert then passes the null and ignores the text.
    Text(r.note, kAlnum, 62, rng_() % 41);
    r.flag = rng_() % 2 == 1;
  }

 private:
  void Text(std::string& s, const char* alphabet, size_t alphabet_size, size_t length) {
    s.assign(length, ' ');
    for (char& c : s) c = alphabet[rng_() % alphabet_size];
  }

  std::mt19937_64 rng_;
  bool string_key_;
};

// Only the variant's own key column is filled and the other stays empty, which is why the row
// count is taken from `qty`.
SchemaRows Generate(size_t count, bool string_key) {
  RowSource source(count, string_key);
  SchemaRows r;
  r.string_key = string_key;
  Row row;
  for (size_t i = 0; i < count; ++i) {
    source.Next(row);
    if (string_key) {
      r.t1_text.push_back(row.t1_text);
    } else {
      r.t1.push_back(row.t1);
    }
    r.name.push_back(row.name);
    r.amount.push_back(row.amount);
    r.qty.push_back(row.qty);
    r.created.push_back(row.created);
    r.note_null.push_back(row.note_null);
    r.note.push_back(row.note);
    r.flag.push_back(row.flag);
  }
  return r;
}

// Insert fills its values by these positions, and the string sizes are the longest texts RowSource
// makes, so the three have to change together.
cds_data* CreateSchema(bool string_key) {
  auto field = [](const char* name, cds_field_type type, uint32_t size) {
    return cds_field_info{name, std::strlen(name), type, size, 0, 0};
  };
  const cds_field_info fields[] = {
      string_key ? field("t1", CDS_FT_STRING, 16) : field("t1", CDS_FT_INT32, 0),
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
  return data;
}

// The byte values point into the strings of `row`, which must stay alive and unchanged until the
// insert returns.
void Insert(cds_data* data, bool string_key, const Row& row) {
  cds_value v[7] = {};
  auto bytes = [](cds_value& value, const std::string& s) {
    value.kind = CDS_VK_BYTES;
    value.u.bytes.data = s.data();
    value.u.bytes.size = s.size();
  };
  if (string_key) {
    bytes(v[0], row.t1_text);
  } else {
    v[0].kind = CDS_VK_INT;
    v[0].u.i = row.t1;
  }
  bytes(v[1], row.name);
  v[2].kind = CDS_VK_DOUBLE;
  v[2].u.d = row.amount;
  v[3].kind = CDS_VK_INT;
  v[3].u.i = row.qty;
  v[4].kind = CDS_VK_DOUBLE;
  v[4].u.d = row.created;
  if (row.note_null) {
    v[5].kind = CDS_VK_NULL;
  } else {
    bytes(v[5], row.note);
  }
  v[6].kind = CDS_VK_INT;
  v[6].u.i = row.flag;
  cds_record_id id;
  if (Api().insert(data, CDS_NO_RECORD, v, 7, &id) != CDS_OK) Die("insert");
}

std::vector<uint8_t> MakePacket(const SchemaRows& r) {
  cds_data* data = CreateSchema(r.string_key);
  Row row;
  for (size_t i = 0; i < r.size(); ++i) {
    if (r.string_key) {
      row.t1_text = r.t1_text[i];
    } else {
      row.t1 = r.t1[i];
    }
    row.name = r.name[i];
    row.amount = r.amount[i];
    row.qty = r.qty[i];
    row.created = r.created[i];
    row.note_null = r.note_null[i];
    row.note = r.note[i];
    row.flag = r.flag[i];
    Insert(data, r.string_key, row);
  }
  // Merged before the save, so that the inserts are not carried in the packet as logged changes.
  if (Api().merge_changes(data) != CDS_OK) Die("merge");
  uint8_t* packet = nullptr;
  size_t size = 0;
  if (Api().save(data, CDS_FORM_BINARY, &packet, &size) != CDS_OK) Die("save");
  // The engine's buffer has to go back through release_packet, so the bytes are copied into a
  // vector that the cache can own.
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

// The reference stays good while other sizes are added, because a std::map does not move its
// elements on insertion.
const SchemaRows& Rows(size_t count, bool string_key) {
  static std::map<std::pair<size_t, bool>, SchemaRows> cache;
  auto key = std::make_pair(count, string_key);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Generate(count, string_key)).first;
  return it->second;
}

// A miss goes through Rows and so leaves the rows cached too. The first call for a size pays for
// the generation, so a benchmark should make it before its timed loop.
const std::vector<uint8_t>& Packet(size_t count, bool string_key) {
  static std::map<std::pair<size_t, bool>, std::vector<uint8_t>> cache;
  auto key = std::make_pair(count, string_key);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, MakePacket(Rows(count, string_key))).first;
  return it->second;
}

// Seeding with the same arguments as Generate is what makes these records equal to Rows(count,
// false), with one row held at a time. The caller must release the returned data.
cds_data* BuildData(size_t count, std::vector<int32_t>* t1) {
  RowSource source(count, false);
  cds_data* data = CreateSchema(false);
  t1->clear();
  t1->reserve(count);
  Row row;
  for (size_t i = 0; i < count; ++i) {
    source.Next(row);
    t1->push_back(row.t1);
    Insert(data, false, row);
  }
  if (Api().merge_changes(data) != CDS_OK) Die("merge");
  return data;
}

cds_data* LoadOrDie(const std::vector<uint8_t>& packet) {
  cds_data* data = nullptr;
  cds_status status;
  // `status` starts uninitialized and is read only once the returned code is good, so the order of
  // the two tests matters.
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
    // Comparing the sizes first keeps memcmp within both names and stops "t" from matching "t1".
    if (info.name_size == std::strlen(name) && std::memcmp(info.name, name, info.name_size) == 0)
      return f;
  }
  Die("field");
  // Not reached, since Die aborts, but its declaration does not tell the compiler so.
  return 0;
}

}  // namespace bench
