/*
 * Builds undamaged packets by driving the engine through its C table. BuildSeeds picks field plans
 * and row counts for each form; Build turns a plan into a dataset, edits it, saves it and copies
 * the packet out. Texts and values draw from one generator that starts from a fixed number, so the
 * order of the draws decides the bytes, and moving one changes the values after it. A checked
 * engine call that fails ends the process, so no partial list is returned.
 */
#include "Seeds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "EngineApi.h"

namespace hostile {

using testsupport::Api;
using testsupport::Bytes;
using testsupport::Double;
using testsupport::Int;
using testsupport::LastError;
using testsupport::Null;

namespace {

[[noreturn]] void Fail(const char* step) {
  std::fprintf(stderr, "building the seed packets: %s failed: %s\n", step, LastError().c_str());
  std::abort();
}

void Check(cds_status status, const char* step) {
  if (status != CDS_OK) Fail(step);
}

struct FieldPlan {
  const char* name;
  cds_field_type type;
  uint32_t size;
  uint32_t flags;
};

// One field of every type; the flags are spread so each one appears.
const FieldPlan kAllFields[] = {
    {"s", CDS_FT_STRING, 24, CDS_FIELD_REQUIRED},
    {"w", CDS_FT_WIDESTRING, 12, 0},
    {"i16", CDS_FT_INT16, 0, 0},
    {"i32", CDS_FT_INT32, 0, CDS_FIELD_READONLY},
    {"i64", CDS_FT_INT64, 0, 0},
    {"u16", CDS_FT_UINT16, 0, 0},
    {"auto", CDS_FT_AUTOINC, 0, 0},
    {"b", CDS_FT_BOOLEAN, 0, 0},
    {"f", CDS_FT_FLOAT, 0, CDS_FIELD_HIDDEN},
    {"cur", CDS_FT_CURRENCY, 0, 0},
    {"d", CDS_FT_DATE, 0, 0},
    {"t", CDS_FT_TIME, 0, 0},
    {"dt", CDS_FT_DATETIME, 0, 0},
    {"memo", CDS_FT_MEMO, 0, 0},
    {"blob", CDS_FT_BLOB, 0, 0},
};
constexpr size_t kAllFieldCount = sizeof(kAllFields) / sizeof(kAllFields[0]);

// Texts the values point into; they live as long as the program.
struct Texts {
  std::vector<std::string> strings;
  std::vector<std::string> wides;
  std::vector<std::string> memos;
  std::vector<std::string> blobs;
};

// Entry i serves row i, so count must exceed the highest row number passed to ValueFor, which
// indexes without a check.
Texts MakeTexts(std::mt19937_64& rng, size_t count) {
  Texts t;
  const std::string big5 = "\xa4\xa4\xa4\xe5\xb8\xea\xae\xc6";  // four Big5 characters
  for (size_t i = 0; i < count; ++i) {
    std::string s =
        (i % 3 == 0) ? big5 : std::string(1 + rng() % 20, static_cast<char>('a' + i % 26));
    t.strings.push_back(s.substr(0, 24));
    std::string w;
    // Gives 1 to 12 units, the upper end being the size of field w: row 0 has one unit, row 11 has
    // twelve, stored low byte first in 24 bytes.
    for (size_t k = 0; k < 1 + i % 12; ++k) {
      uint16_t unit = (k % 2 == 0) ? static_cast<uint16_t>(0x4E00 + rng() % 200)
                                   : static_cast<uint16_t>('A' + k);
      w.push_back(static_cast<char>(unit & 0xFF));
      w.push_back(static_cast<char>(unit >> 8));
    }
    t.wides.push_back(w);
    t.memos.push_back(
        std::string(i % 5 == 0 ? 0 : 1 + rng() % 300, static_cast<char>('m' + i % 7)));
    std::string blob(rng() % 64, '\0');
    for (char& c : blob) c = static_cast<char>(rng());
    t.blobs.push_back(blob);
  }
  return t;
}

// The value of field `f` (an index into kAllFields, or the type alone) in
// record `row`; every fifth row has nulls in every other field.
cds_value ValueFor(cds_field_type type, size_t row, const Texts& texts, std::mt19937_64& rng) {
  // The bit is drawn only in rows 4, 9, 14 and so on, because && stops earlier for the others;
  // there each field becomes null on an odd draw.
  if (row % 5 == 4 && (rng() & 1)) return Null();
  switch (type) {
    case CDS_FT_STRING:
      return Bytes(texts.strings[row]);
    case CDS_FT_WIDESTRING:
      return Bytes(texts.wides[row]);
    case CDS_FT_INT16:
      // Row 0 carries an extreme of the type, here and in the next three cases; later rows are
      // random.
      return Int(row == 0 ? -32768 : static_cast<int16_t>(rng()));
    case CDS_FT_INT32:
      return Int(row == 0 ? INT32_MIN : static_cast<int32_t>(rng()));
    case CDS_FT_INT64:
      return Int(row == 0 ? INT64_MAX : static_cast<int64_t>(rng()));
    case CDS_FT_UINT16:
      return Int(row == 0 ? 65535 : static_cast<uint16_t>(rng()));
    case CDS_FT_AUTOINC:
      // Even rows leave the number out; odd rows bring their own, such as 1001 for row 1.
      return row % 2 == 0 ? Null() : Int(static_cast<int32_t>(1000 + row));
    case CDS_FT_BOOLEAN:
      return Int(static_cast<int64_t>(rng() & 1));
    case CDS_FT_FLOAT:
      // Row 0 is negative zero, which compares equal to 0.0. Most sevenths have no exact binary
      // form, so a save as text needs enough digits to bring the same double back.
      return Double(row == 0 ? -0.0 : static_cast<double>(rng() % 100000) / 7.0);
    case CDS_FT_CURRENCY:
      return Double(static_cast<double>(rng() % 1000000) / 100.0);
    case CDS_FT_DATE:
      return Int(730000 + static_cast<int64_t>(rng() % 20000));
    case CDS_FT_TIME:
      return Int(static_cast<int64_t>(rng() % 86400000));
    case CDS_FT_DATETIME:
      return Double(730000.0 + static_cast<double>(rng() % 2000000) / 128.0);
    case CDS_FT_MEMO:
      return Bytes(texts.memos[row]);
    case CDS_FT_BLOB:
      return Bytes(texts.blobs[row]);
  }
  return Null();
}

void SetParamsAndProps(const cds_api& api, cds_data* data, size_t field_count) {
  const std::string label = "\xaa\xf7\xc3\x42";  // a Big5 label
  cds_value off = Int(0);
  Check(api.set_param(data, "DISABLE_DELETES", 15, &off), "set_param");
  cds_value text = Bytes(label);
  Check(api.set_param(data, "OWNER", 5, &text), "set_param");
  cds_value real = Double(2.5);
  Check(api.set_param(data, "SCALE", 5, &real), "set_param");
  // Field 0 gets all three properties, field 1 only a width of 9, field 2 a width of 10 and the
  // label; so a dataset with one field still has each property.
  for (size_t f = 0; f < field_count; ++f) {
    cds_value width = Int(static_cast<int64_t>(8 + f));
    Check(api.set_field_prop(data, f, "width", 5, &width), "set_field_prop");
    if (f % 2 == 0) Check(api.set_field_prop(data, f, "label", 5, &text), "set_field_prop");
    if (f % 3 == 0) {
      cds_value hidden = Int(0);
      Check(api.set_field_prop(data, f, "visible", 7, &hidden), "set_field_prop");
    }
  }
}

// Builds the data: `base_rows` records merged into the base data, then
// `logged_rows` more insertions, one modification and one deletion, so the
// change log holds every kind of entry.
std::vector<uint8_t> Build(const std::vector<FieldPlan>& plans, size_t base_rows,
                           size_t logged_rows, cds_packet_form form, uint64_t rng_seed) {
  const cds_api& api = Api();
  std::vector<cds_field_info> infos;
  for (const FieldPlan& s : plans) {
    cds_field_info info{};
    info.name = s.name;
    info.name_size = std::strlen(s.name);
    info.type = s.type;
    info.size = s.size;
    info.precision = s.type == CDS_FT_CURRENCY ? 4 : 0;
    info.flags = s.flags;
    infos.push_back(info);
  }
  cds_data* data = nullptr;
  cds_status status = CDS_OK;
  if (api.create_data(infos.data(), infos.size(), &data, &status) != CDS_CREATE_OK ||
      data == nullptr)
    Fail("create_data");
  std::mt19937_64 rng(rng_seed);
  const size_t total = base_rows + logged_rows;
  // One entry more than the rows inserted: the modification below takes its values from row number
  // total, so 4 + 3 rows need 8 entries.
  Texts texts = MakeTexts(rng, total + 1);
  auto row_values = [&](size_t row) {
    std::vector<cds_value> values;
    for (const FieldPlan& s : plans) {
      cds_value v = ValueFor(s.type, row, texts, rng);
      // A required field never gets null.
      if ((s.flags & CDS_FIELD_REQUIRED) && v.kind == CDS_VK_NULL) v = Bytes(texts.strings[row]);
      values.push_back(v);
    }
    return values;
  };
  for (size_t row = 0; row < base_rows; ++row) {
    std::vector<cds_value> values = row_values(row);
    cds_record_id id = 0;
    Check(api.insert(data, CDS_NO_RECORD, values.data(), values.size(), &id), "insert");
  }
  // Has to stand between the two insert loops; after the second one it would merge the logged rows
  // too.
  Check(api.merge_changes(data), "merge_changes");
  SetParamsAndProps(api, data, plans.size());
  for (size_t row = base_rows; row < total; ++row) {
    std::vector<cds_value> values = row_values(row);
    cds_record_id before = CDS_NO_RECORD;
    // Even rows pass the id of the first record, odd rows CDS_NO_RECORD like the base rows. Logged
    // rows need base rows: without them, row 0 would ask for position 0 of empty data.
    if (row % 2 == 0) Check(api.record_at(data, 0, &before), "record_at");
    cds_record_id id = 0;
    Check(api.insert(data, before, values.data(), values.size(), &id), "insert");
  }
  size_t count = 0;
  Check(api.record_count(data, &count), "record_count");
  // With two or more records, count / 2 is never 0, so the modified record and the removed one
  // differ: 7 records give positions 3 and 0.
  if (count >= 2) {
    cds_record_id id = 0;
    Check(api.record_at(data, count / 2, &id), "record_at");
    std::vector<cds_value> values = row_values(total);
    Check(api.modify(data, id, values.data(), values.size()), "modify");
    Check(api.record_at(data, 0, &id), "record_at");
    Check(api.remove(data, id), "remove");
  }
  uint8_t* packet = nullptr;
  size_t size = 0;
  Check(api.save(data, form, &packet, &size), "save");
  // Copy first: the packet is the engine's memory and is given back by release_packet.
  std::vector<uint8_t> bytes(packet, packet + size);
  api.release_packet(packet);
  api.release_data(data);
  return bytes;
}

const char* TypeName(cds_field_type type) {
  for (const FieldPlan& s : kAllFields)
    if (s.type == type) return s.name;
  return "?";
}

// Each form gives 18 seeds, binary at 0 to 17 and XML at 18 to 35. A new line in kAllFields adds
// one to each form and shifts the seeds behind it.
std::vector<Seed> BuildSeeds() {
  std::vector<Seed> seeds;
  const std::vector<FieldPlan> all(kAllFields, kAllFields + kAllFieldCount);
  for (cds_packet_form form : {CDS_FORM_BINARY, CDS_FORM_XML}) {
    const std::string suffix = form == CDS_FORM_BINARY ? ".bin" : ".xml";
    seeds.push_back({"all_types" + suffix, form, Build(all, 4, 3, form, 1)});
    seeds.push_back({"no_records" + suffix, form, Build(all, 0, 0, form, 2)});
    for (const FieldPlan& s : kAllFields) {
      // Build uses rows 0 to 3 here, none of them a row with random nulls, so among these seeds
      // only the autoinc one is given nulls.
      std::vector<FieldPlan> one = {s};
      seeds.push_back(
          {std::string("one_") + TypeName(s.type) + suffix, form, Build(one, 2, 1, form, 3)});
    }
    seeds.push_back({"wide" + suffix, form, Build(all, 70, 10, form, 4)});
  }
  return seeds;
}

}  // namespace

const std::vector<Seed>& Seeds() {
  static const std::vector<Seed> seeds = BuildSeeds();
  return seeds;
}

}  // namespace hostile
