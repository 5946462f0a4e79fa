#pragma once
// Small helpers shared by the parts of the binary reader.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "field_types.h"
#include "packet_format.h"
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

// One log entry's words (format::kLogEntrySize bytes at `e`, the `i`th from
// 0) against a packet of `rows` rows whose first `live` are records: its
// reserved bytes, its kind, and the record and before-image rows that kind
// names. Sets `kind`, `record` and `image` on success.
inline Status CheckLogEntryWords(const uint8_t* e, uint32_t i, uint64_t rows, uint64_t live,
                                 uint8_t& kind, uint32_t& record, uint32_t& image) {
  const std::string where = "log entry " + Num(i + 1);
  kind = e[0];
  record = Load<uint32_t>(e + 4);
  image = Load<uint32_t>(e + 8);
  if (e[1] != 0 || e[2] != 0 || e[3] != 0)
    return Status::Corruption(where + " has reserved bits set");
  if (kind < format::kLogInsert || kind > format::kLogDelete) {
    return Status::Corruption(where + " has unknown kind " + Num(kind));
  }
  const bool wants_record = kind != format::kLogDelete;
  const bool wants_image = kind != format::kLogInsert;
  if (wants_record ? record >= rows : record != format::kNoRow) {
    return Status::Corruption(where + " names record row " + Num(record) + " of " + Num(rows));
  }
  if (wants_image ? (image >= rows || image < live) : image != format::kNoRow) {
    return Status::Corruption(where + " names image row " + Num(image) + " (images are rows " +
                              Num(live) + " to " + Num(rows) + ")");
  }
  return Status::OK();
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
