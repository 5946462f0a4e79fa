#pragma once
// Small helpers shared by the parts of the binary reader.

#include <cstdint>
#include <cstdio>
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

// The trailer's verdict: its reserved word must be zero and its checksum
// (`trailer`, format::kTrailerSize bytes) the one computed over everything
// before it. The fuzzing build computes the checksum but does not enforce it.
inline Status CheckTrailerWords(const uint8_t* trailer, uint32_t computed) {
  if (Load<uint32_t>(trailer + 4) != 0) return Status::Corruption("reserved trailer bits are set");
#ifndef CDS_FUZZING
  const uint32_t stored = Load<uint32_t>(trailer);
  if (stored != computed) {
    char text[96];
    std::snprintf(text, sizeof text, "checksum mismatch (stored %08x, computed %08x)", stored,
                  computed);
    return Status::Corruption(text);
  }
#else
  (void)computed;
#endif
  return Status::OK();
}

}  // namespace engine::binary_read
