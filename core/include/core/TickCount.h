#pragma once
// The millisecond tick count and the arithmetic of an elapsed interval.

#include <cstdint>
#include <functional>

namespace core {

// Milliseconds since the system started (the boot clock), reduced to the
// low 32 bits: wraps to 0 after 2^32 - 1.
std::uint32_t TickCount();

// Test seam: replaces the clock; an empty function restores the real one.
void SetTickSource(std::function<std::uint32_t()> source);

// End minus start modulo 2^32, read as a signed 32-bit number, so that a
// wrap between the readings still gives the right small value and an
// interval of 2^31 ms or more reads negative.
std::int32_t ElapsedMilliseconds(std::uint32_t startTick, std::uint32_t endTick);

// Milliseconds divided by the single-precision constant 1000.0 in extended
// precision.
long double ElapsedSeconds(std::int32_t milliseconds);

}  // namespace core
