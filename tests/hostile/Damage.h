#pragma once
// The damage classes and the generator. A case is fully named by
// (seed, class, index): ForEachCase rebuilds the same bytes for the same
// triple on every run, so a failing case can be replayed on its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Seeds.h"

namespace hostile {

enum class DamageClass {
  kTruncate,       // every length for small seeds, a spread of lengths for big ones
  kExtend,         // extra bytes after the packet; two packets back to back
  kBitFlip,        // every bit of the first 512 bytes
  kRandomFlip,     // random flips across the rest
  kHeaderByte,     // every header byte set to 00, 01, 7F, 80, FF
  kNumber,         // every count, length and offset set to the edge values
  kTypeTag,        // every type tag set to each of its 256 values
  kStructure,      // signature, version, sections missing, repeated or swapped
  kChecksum,       // a wrong checksum, left wrong
  kStringPastEnd,  // lengths that run past the end of the packet
  kXmlMarkup,      // entity declarations, deep nesting, unclosed quotes (XML form)
  kAccumulate,     // random damage piled up until the packet is refused
};
inline constexpr DamageClass kAllClasses[] = {
    DamageClass::kTruncate,      DamageClass::kExtend,     DamageClass::kBitFlip,
    DamageClass::kRandomFlip,    DamageClass::kHeaderByte, DamageClass::kNumber,
    DamageClass::kTypeTag,       DamageClass::kStructure,  DamageClass::kChecksum,
    DamageClass::kStringPastEnd, DamageClass::kXmlMarkup,  DamageClass::kAccumulate};

const char* ClassName(DamageClass cls);

// Steps of one accumulating trial; its cases are numbered trial * this + step.
inline constexpr size_t kMaxAccumulateSteps = 64;

// Calls `judge` with every case of the class for the seed, in index order;
// `judge` returns true when the engine refused the case (only the
// accumulating class looks at it: a refused packet ends its trial).
using CaseJudge = std::function<bool(size_t index, const std::vector<uint8_t>& packet)>;
void ForEachCase(size_t seed_index, DamageClass cls, const CaseJudge& judge);

}  // namespace hostile
