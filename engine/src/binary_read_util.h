#pragma once
// Small helpers shared by the parts of the binary reader.

#include <cstdint>
#include <cstring>
#include <string>

#include "field_types.h"
#include "status.h"
#include "unaligned.h"

namespace engine::binary_read {

using engine::Load;

inline std::string Num(uint64_t n) { return std::to_string(n); }

inline std::string FieldWhere(const FieldDef& def, size_t f) {
  return "field " + Num(f + 1) + " ('" + def.name + "')";
}

inline bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

}  // namespace engine::binary_read
