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
std::optional<std::string> FormatIsoDate(std::int64_t dayNumber);
// "13:45:00.250" from milliseconds in [0, kMsPerDay), or "13:45:00" when the
// milliseconds are 0: the shortest form that keeps the value. Nothing
// outside that range.
std::optional<std::string> FormatIsoTime(std::int64_t ms);
// "2024-01-31 13:45:00.250" (the time as FormatIsoTime writes it), rounded to
// the millisecond; nothing when the value is not finite or its date is
// outside the writable range.
std::optional<std::string> FormatIsoDateTime(double value);

// The same texts appended to `out`; false (and `out` as it was) for a
// value that has none.
bool AppendIsoDate(std::int64_t dayNumber, std::string& out);
bool AppendIsoTime(std::int64_t ms, std::string& out);
bool AppendIsoDateTime(double value, std::string& out);

// The reverse conversions; nothing when the text is not of that form or
// names no real date or time.
// A date is YYYY-MM-DD.
std::optional<std::int64_t> ParseIsoDate(std::string_view text);
// A time is HH:MM, HH:MM:SS or HH:MM:SS.f with 1 to 3 fraction digits.
std::optional<std::int64_t> ParseIsoTime(std::string_view text);
// A date-time is a date, "T" or a space, a time, and optionally "Z" or an
// offset +HH:MM / -HH:MM, which is taken away to give the time in UTC.
std::optional<double> ParseIsoDateTime(std::string_view text);

// The date-time value of a day number and milliseconds into that day.
inline double DateTimeValue(std::int64_t dayNumber, std::int64_t ms) {
  return static_cast<double>(dayNumber) + static_cast<double>(ms) / kMsPerDay;
}

}  // namespace cdstool
