#include "core/TickCount.h"

#include <time.h>

#include <utility>

namespace core {
namespace {

// The boot clock keeps counting while the machine sleeps, as a count of
// milliseconds since the system started must.
std::uint32_t BootClockMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

std::function<std::uint32_t()>& TickSource() {
  static std::function<std::uint32_t()> source;
  return source;
}

}  // namespace

std::uint32_t TickCount() {
  const auto& source = TickSource();
  return source ? source() : BootClockMilliseconds();
}

void SetTickSource(std::function<std::uint32_t()> source) { TickSource() = std::move(source); }

std::int32_t ElapsedMilliseconds(std::uint32_t startTick, std::uint32_t endTick) {
  // Unsigned subtraction wraps modulo 2^32; the conversion to a signed
  // 32-bit number is modular too, so 2^31 and above read as negative.
  return static_cast<std::int32_t>(endTick - startTick);
}

long double ElapsedSeconds(std::int32_t milliseconds) {
  constexpr float kDivisor = 1000.0f;
  return static_cast<long double>(milliseconds) / static_cast<long double>(kDivisor);
}

}  // namespace core
