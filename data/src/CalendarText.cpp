/*
 * Converts day numbers and milliseconds of a day to text and back. The two formatters take their
 * calendar parts from the core calendar functions and print them zero-padded. The two parsers trim
 * blanks, cut the text into numbers with SplitNumbers, check the ranges and write the output
 * argument only on success, so a caller's variable keeps its value when they return false.
 */
#include "CalendarText.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "core/Calendar.h"
#include "core/TextRules.h"

namespace data::calendar {

namespace {

// Splits on any of `separators`; each part must be 1 to `maxDigits` digits.
bool SplitNumbers(std::string_view text, std::string_view separators, std::size_t maxDigits,
                  std::vector<int>& out) {
  out.clear();
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    // An empty part fails the whole text, so "2024//5" and a trailing separator as in "12:30:" are
    // refused. The length limit also keeps the number well inside an int.
    if (part.empty() || part.size() > maxDigits) return false;
    int value = 0;
    const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character it can't use, so the end pointer must be compared
    // too; otherwise "12a" would pass as 12.
    if (result.ec != std::errc() || result.ptr != part.data() + part.size()) return false;
    out.push_back(value);
    if (end == text.size()) return true;
    start = end + 1;
  }
}

}  // namespace

std::string FormatDate(std::int64_t dayNumber) {
  const core::CivilDate date = core::DateOfDayNumber(dayNumber);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld/%02d/%02d", static_cast<long long>(date.year),
                date.month, date.day);
  return text;
}

std::string FormatTime(std::int64_t milliseconds) {
  // Brings a value outside one day back into it; % keeps the sign, hence the second step. -1
  // becomes 86399999 and shows as 23:59:59.999.
  milliseconds %= kMillisecondsPerDay;
  if (milliseconds < 0) milliseconds += kMillisecondsPerDay;
  const core::TimeOfDay t = core::SplitTimeOfDay(milliseconds);
  char text[32];
  if (t.milliseconds != 0) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.hours, t.minutes, t.seconds,
                  t.milliseconds);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hours, t.minutes, t.seconds);
  }
  return text;
}

bool ParseDate(std::string_view text, std::int64_t& dayNumber) {
  std::vector<int> parts;
  // The year gets no century added: "24/1/5" is the year 24. Separators may be mixed, as in
  // "2024-1/5".
  if (!SplitNumbers(core::TrimBlanks(text), "/-.", 4, parts) || parts.size() != 3) return false;
  const int y = parts[0];
  const int m = parts[1];
  const int d = parts[2];
  if (!core::IsValidDate(y, m, d)) return false;
  dayNumber = core::DayNumber(y, m, d);
  return true;
}

bool ParseTime(std::string_view text, std::int64_t& milliseconds) {
  text = core::TrimBlanks(text);
  int z = 0;
  const std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    const std::string_view fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.size() > 3) return false;
    const auto result = std::from_chars(fraction.data(), fraction.data() + fraction.size(), z);
    if (result.ec != std::errc() || result.ptr != fraction.data() + fraction.size()) return false;
    // The digits are a decimal fraction, so short ones are scaled up: ".5" gives 500 and ".05"
    // gives 50.
    for (std::size_t i = fraction.size(); i < 3; ++i) z *= 10;
    text = text.substr(0, dot);
  }
  std::vector<int> parts;
  if (!SplitNumbers(text, ":", 2, parts) || parts.size() < 2 || parts.size() > 3) return false;
  // A fraction belongs to the seconds, so "12:30.5" is refused.
  if (dot != std::string_view::npos && parts.size() != 3) return false;
  const int h = parts[0];
  const int n = parts[1];
  const int s = parts.size() == 3 ? parts[2] : 0;
  if (h > 23 || n > 59 || s > 59) return false;
  milliseconds = core::MillisecondsOfDay(h, n, s, z);
  return true;
}

}  // namespace data::calendar
