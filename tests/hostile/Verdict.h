#pragma once
// What the engine did with one damaged packet, and whether that is allowed:
// refused with a non-empty text, or accepted and round-tripped (load, save,
// load gives the same data, and saving again gives the same bytes). A
// crash or a sanitizer report ends the process; a hang is caught by the
// watchdog in the test; the time and the heap peak of each load are
// measured here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cdsengine.h"

namespace hostile {

struct Verdict {
  enum Kind { kRefused, kRoundTripped, kFault } kind = kFault;
  std::string detail;    // the engine's text when refused; what went wrong for a fault
  double seconds = 0;    // the whole check: load, and for an accepted packet the round trip
  size_t peak_heap = 0;  // heap bytes live at the highest point of the load, beyond the start
  size_t held_heap = 0;  // heap bytes the loaded data still holds when the load returns
};

// The heap a load may use: this many times the packet's size, plus a fixed
// allowance for the engine's own tables, plus what the loaded data holds
// once more (a null or short value still takes its type's slot, so a short
// document may describe rows wider than its text, and growing room holds a
// block twice).
inline constexpr size_t kHeapMultiple = 64;
inline constexpr size_t kHeapAllowance = 1u << 20;
inline constexpr size_t kHeldMultiple = 2;

Verdict Judge(const std::vector<uint8_t>& packet);

}  // namespace hostile
