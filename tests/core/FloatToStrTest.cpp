#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

#include "core/FormatSettings.h"
#include "core/String.h"
#include "core/TickCount.h"

namespace {

const core::FormatSettings kPoint{'.'};
const core::FormatSettings kComma{','};

std::string WithSeparator(std::string text, char separator) {
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

// The seconds between two tick readings as the open-time text gives them
// (tests/forms/Form1CommandTest.cpp checks the whole text on the form),
// from several starts, one just before the counter wraps.
TEST(FloatToStrTest, ElapsedTimeExamples) {
  struct Case {
    std::uint32_t milliseconds;
    const char* seconds;  // With ".".
  };
  const Case cases[] = {
      {0, "0"},
      {15, "0.015"},
      {16, "0.016"},
      {100, "0.1"},
      {1000, "1"},
      {1234, "1.234"},
      {60000, "60"},
      {2147483647u, "2147483.647"},
      {2147483648u, "-2147483.648"},
      {4294967295u, "-0.001"},
  };
  // Each interval starts at a few ticks, including just before the wrap.
  for (std::uint32_t start : {0u, 1000u, 4294967280u}) {
    for (const auto& c : cases) {
      for (const auto* settings : {&kPoint, &kComma}) {
        std::string seconds = WithSeparator(c.seconds, settings->DecimalSeparator);
        SCOPED_TRACE(testing::Message() << start << " + " << c.milliseconds << " ms, " << seconds);
        std::uint32_t end = start + c.milliseconds;
        long double value = core::ElapsedSeconds(core::ElapsedMilliseconds(start, end));
        EXPECT_EQ(core::FloatToStr(value, *settings).bytes(), seconds);
      }
    }
  }
}

TEST(FloatToStrTest, GeneralFormat) {
  struct Case {
    long double value;
    const char* text;
  };
  const Case cases[] = {
      {-0.0L, "0"},
      {0.5L, "0.5"},
      {-0.5L, "-0.5"},
      {1.0L / 3.0L, "0.333333333333333"},
      {2.0L / 3.0L, "0.666666666666667"},
      {123.456L, "123.456"},
      // Fixed notation up to an exponent of 15 (0.1 x 10^15 and above)...
      {999999999999999.0L, "999999999999999"},
      {123456789012345.0L, "123456789012345"},
      {100000000000000.5L, "100000000000001"},  // A half goes away from zero.
      // ...and scientific from 16 on.
      {1e15L, "1E15"},
      {1234567890123456.0L, "1.23456789012346E15"},
      {1234567890123465.0L, "1.23456789012347E15"},  // Half away, not to even.
      {-1234567890123465.0L, "-1.23456789012347E15"},
      {123456789012345678.0L, "1.23456789012346E17"},
      {1e20L, "1E20"},
      {1.5e20L, "1.5E20"},
      // Fixed down to an exponent of -3 (0.0001 is 0.1 x 10^-3)...
      {1e-3L, "0.001"},
      {1e-4L, "0.0001"},
      {0.00012345L, "0.00012345"},
      {-1e-4L, "-0.0001"},
      // ...scientific below.
      {1e-5L, "1E-5"},
      {0.000012345L, "1.2345E-5"},
      {-1.5e-20L, "-1.5E-20"},
      // Rounding: carried into a new digit; 18 digits first, then 15.
      {0.9999999999999999L, "1"},
      {9999999999999999.0L, "1E16"},
      {0.12345678901234499999L, "0.123456789012345"},
      {0.1 + 0.2, "0.3"},
      // The ends of the type.
      {LDBL_MAX, "1.18973149535723E4932"},
      {LDBL_TRUE_MIN, "3.64519953188247E-4951"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::FloatToStr(c.value, kPoint).bytes(), c.text);
    EXPECT_EQ(core::FloatToStr(c.value, kComma).bytes(), WithSeparator(c.text, ','));
  }
}

TEST(FloatToStrTest, DefaultSettingsAreUsedWithoutArgument) {
  core::FormatSettings saved = core::DefaultFormatSettings();
  core::DefaultFormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(core::FloatToStr(1.234L), core::String("1,234"));
  core::DefaultFormatSettings() = saved;
}

}  // namespace
