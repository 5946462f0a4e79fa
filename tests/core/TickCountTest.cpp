/*
 * Pins down 32-bit millisecond tick arithmetic: differences across a counter wrap, their
 * conversion to seconds, and the replaceable tick source behind them. The first two tests are pure
 * arithmetic. The last one swaps the shared source and must put the real clock back before it
 * compares against the system clock.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>

#include "core/TickCount.h"

namespace {

TEST(TickCountTest, DifferenceIsTakenModulo32BitsAndReadSigned) {
  struct Case {
    std::uint32_t start;
    std::uint32_t end;
    std::int32_t milliseconds;
  };
  // Wrap example: 16 - 4294967280 is 32 modulo 2^32.
  const Case cases[] = {
      {1000, 1000, 0},
      {1000, 2234, 1234},
      {4294967280u, 16, 32},              // The count wrapped between the readings.
      {0, 2147483647u, 2147483647},       // The longest positive interval.
      {0, 2147483648u, -2147483647 - 1},  // 2^31 reads negative.
      {5, 4, -1},                         // 2^32 - 1.
      {123, 123u + 4294967295u, -1},      // Same, across the wrap.
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.end);
    EXPECT_EQ(core::ElapsedMilliseconds(c.start, c.end), c.milliseconds);
  }
}

TEST(TickCountTest, SecondsAreMillisecondsOverAThousandInExtendedPrecision) {
  EXPECT_EQ(core::ElapsedSeconds(32), 32.0L / 1000.0L);
  // INT32_MIN is spelled as a subtraction because 2147483648 does not fit an int.
  EXPECT_EQ(core::ElapsedSeconds(-2147483647 - 1), -2147483.648L);
  EXPECT_EQ(core::ElapsedSeconds(2147483647), 2147483647.0L / 1000.0L);
  // Extended precision: not the double quotient widened.
  EXPECT_NE(core::ElapsedSeconds(1), static_cast<long double>(1.0 / 1000.0));
}

TEST(TickCountTest, SeamReplacesTheClockAndEmptyRestoresIt) {
  core::SetTickSource([] { return 4294967280u; });
  EXPECT_EQ(core::TickCount(), 4294967280u);
  core::SetTickSource({});

  // The real count is the boot clock in milliseconds, low 32 bits.
  timespec before{}, after{};
  clock_gettime(CLOCK_BOOTTIME, &before);
  std::uint32_t tick = core::TickCount();
  clock_gettime(CLOCK_BOOTTIME, &after);
  auto ms = [](const timespec& t) {
    // Computed in 64 bits, then cut to 32 like the tick itself.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(t.tv_nsec) / 1000000u);
  };
  // Compares distances from the first reading, not raw ticks, so a wrap between the readings does
  // no harm.
  EXPECT_LE(core::ElapsedMilliseconds(ms(before), tick),
            core::ElapsedMilliseconds(ms(before), ms(after)));
  EXPECT_GE(core::ElapsedMilliseconds(ms(before), tick), 0);
}

}  // namespace
