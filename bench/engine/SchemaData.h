#pragma once
// The benchmark and demo schema: t1 (32-bit integer over the whole range, or
// in the string variant 16 letters and digits), name (string 24: 8 to 24
// letters), amount (float in [0, 1e6)), qty (integer in [0, 1000)), created
// (date-time in 2000 to 2030), note (string 40: 0 to 40 characters, null in
// one record of ten), flag (boolean); generated from a fixed seed, and the
// binary packet the engine makes of it.

#include <cstdint>
#include <string>
#include <vector>

#include "cdsengine.h"

namespace bench {

struct SchemaRows {
  bool string_key = false;
  std::vector<int32_t> t1;           // integer variant
  std::vector<std::string> t1_text;  // string variant: 16 letters and digits
  std::vector<std::string> name;     // 8 to 24 letters
  std::vector<double> amount;        // [0, 1e6)
  std::vector<int32_t> qty;          // [0, 1000)
  std::vector<double> created;       // day numbers within 2000..2030
  std::vector<std::string> note;     // 0 to 40 characters
  std::vector<bool> note_null;       // one in ten
  std::vector<bool> flag;
  size_t size() const { return qty.size(); }
};

// The same rows for the same (count, variant) in every run.
const SchemaRows& Rows(size_t count, bool string_key);
// A binary packet of those rows, with no logged changes.
const std::vector<uint8_t>& Packet(size_t count, bool string_key);

// The integer variant's records of Rows(count, false), made straight into
// the engine without keeping them: for record counts whose rows would not
// fit in memory beside the data. `t1` gets the keys.
cds_data* BuildData(size_t count, std::vector<int32_t>* t1);

const cds_api& Api();
// Loads a packet; aborts on failure (benchmark data must load).
cds_data* LoadOrDie(const std::vector<uint8_t>& packet);
size_t FieldIndex(const cds_data* data, const char* name);

}  // namespace bench
