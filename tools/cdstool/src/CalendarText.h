#pragma once
// Dates and times as the dataset holds them, and as ISO 8601 text:
// a date is a day number (0001-01-01 is day 1), a time the milliseconds
// since midnight, a date-time the day number plus the fraction of the day.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Calendar.h"

namespace cdstool {

inline constexpr std::int64_t kMsPerDay = core::kMillisecondsPerDay;
// Day numbers of 0001-01-01 and 9999-12-31, the dates the text can write.
inline constexpr std::int64_t kFirstDay = core::kFirstDayNumber;
inline constexpr std::int64_t kLastDay = core::kLastDayNumber;

using core::DayNumber;

// "2024-01-31" from a day number in [kFirstDay, kLastDay]; nothing outside.
std::optional<std::string> FormatDate(std::int64_t dayNumber);
// "13:45:00.250" from milliseconds in [0, kMsPerDay); nothing outside.
std::optional<std::string> FormatTime(std::int64_t ms);
// "2024-01-31T13:45:00.250", rounded to the millisecond; nothing when the
// value is not finite or its date is outside the writable range.
std::optional<std::string> FormatDateTime(double value);

// The reverse conversions; nothing when the text is not exactly of that
// form or names no real date or time. Times take 0 to 3 fraction digits.
std::optional<std::int64_t> ParseDate(std::string_view text);
std::optional<std::int64_t> ParseTime(std::string_view text);
std::optional<double> ParseDateTime(std::string_view text);

// The date-time value of a day number and milliseconds into that day.
inline double DateTimeValue(std::int64_t dayNumber, std::int64_t ms) {
  return static_cast<double>(dayNumber) + static_cast<double>(ms) / kMsPerDay;
}

}  // namespace cdstool
