#pragma once
// Values that fit their slot but have no meaning in their type. Both packet
// readers refuse them, so that whatever loads can also be shown and
// exported.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "unaligned.h"

namespace engine {

// A date-time is a day number (0001-01-01 being 1) plus the fraction of the
// day; whole milliseconds from 0001-01-01 00:00 to 9999-12-31 23:59:59.999
// have a meaning, so a value must round into that span. False for NaN.
inline bool IsDateTime(double v) {
  constexpr double kFirst = 1;
  constexpr double kEnd = 3652060 - 0.5 / 86400000.0;  // rounds into 10000-01-01
  return v >= kFirst && v < kEnd;
}

// The index of the first of `units` UTF-16LE code units at `text` that is a
// surrogate without its partner, or -1.
inline int64_t UnpairedSurrogate(const uint8_t* text, uint64_t units) {
  for (uint64_t u = 0; u < units; ++u) {
    const uint16_t unit = Load<uint16_t>(text + 2 * u);
    if (unit < 0xD800 || unit > 0xDFFF) continue;
    if (unit >= 0xDC00 || u + 1 == units) return static_cast<int64_t>(u);
    const uint16_t next = Load<uint16_t>(text + 2 * (u + 1));
    if (next < 0xDC00 || next > 0xDFFF) return static_cast<int64_t>(u);
    ++u;
  }
  return -1;
}

// The shortest of the usual forms that reads back as `v`.
inline std::string DoubleText(double v) {
  char text[32];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

inline std::string NotADateTime(double v) {
  return "date-time " + DoubleText(v) + " is not a day from 0001-01-01 to 9999-12-31";
}

inline std::string UnpairedAt(int64_t unit) {
  return "code unit " + std::to_string(unit + 1) + " is an unpaired surrogate (not UTF-16)";
}

}  // namespace engine
