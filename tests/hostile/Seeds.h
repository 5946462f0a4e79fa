#pragma once
// Valid packets to damage: every field type, both forms, with dataset
// parameters, field properties and a change log holding insertions,
// modifications and deletions. All are made through the engine's C table,
// so they are packets the engine itself writes.

#include <cstdint>
#include <string>
#include <vector>

#include "cdsengine.h"

namespace hostile {

struct Seed {
  std::string name;
  cds_packet_form form;
  std::vector<uint8_t> bytes;
};

// The seeds, built once, in a fixed order (a seed's index is part of every
// case's identity): for each form, the dataset of all types, the same with
// no records, one small dataset per field type, and a wider one of 80 rows
// (more than one word of each null bitmap).
const std::vector<Seed>& Seeds();

}  // namespace hostile
