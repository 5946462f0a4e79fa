#pragma once
// Counts the heap bytes live in the process, so a case can be failed when
// the engine allocates beyond a small multiple of the packet it was given.
//
// Under AddressSanitizer the counting rides on the sanitizer's malloc and
// free hooks; without it, the test executable interposes malloc and friends
// (the engine library resolves them to ours). Either way every allocation
// the engine makes, C or C++, is seen.

#include <cstddef>

namespace hostile {

class AllocMeter {
 public:
  // Starts a measurement: the peak is reset to the bytes live now.
  static void Start();
  // The highest count of live bytes since Start(), minus the count at Start().
  static size_t PeakSinceStart();
  // The count of live bytes now, minus the count at Start().
  static size_t LiveSinceStart();
  // True when the counting is in force (the hooks were installed).
  static bool Active();
};

}  // namespace hostile
