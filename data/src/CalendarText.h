#pragma once
// Dates and times as the fields show and read them. Day numbers count from
// 0001-01-01 as day 1 (proleptic Gregorian); times are milliseconds since
// midnight.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Calendar.h"

namespace data::calendar {

using core::kMillisecondsPerDay;

// "yyyy/mm/dd"; day numbers before day 1 or after 9999-12-31 still give a
// text (the year as computed).
std::string FormatDate(std::int64_t dayNumber);
// "hh:nn:ss", with ".zzz" appended when the milliseconds are not zero.
std::string FormatTime(std::int64_t milliseconds);

// Year (1 to 9999), month and day separated by "/", "-" or "."; blanks
// around the text are ignored. False for anything else or a day that does
// not exist.
bool ParseDate(std::string_view text, std::int64_t& dayNumber);
// "h:n", "h:n:s" or "h:n:s.zzz" within one day.
bool ParseTime(std::string_view text, std::int64_t& milliseconds);

}  // namespace data::calendar
