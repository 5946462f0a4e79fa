/*
 * Converts dates, times and date-times between their stored numbers and fixed-width ISO text. The
 * date-time functions split the value or the text at the day boundary and pass the halves to the
 * date and time functions, so most range and field checks sit in those. Input that does not fit
 * gives an empty optional rather than an exception, which leaves the wording of the error to the
 * caller.
 */
#include "CalendarText.h"

#include <cmath>
#include <cstdio>

namespace cdstool {

namespace {

// Reads exactly `n` digits at `pos`.
bool Digits(std::string_view text, std::size_t pos, std::size_t n, int& out) {
  // Callers ask for at most four digits, so `out` cannot overflow. After a failure it may hold
  // part of the number.
  if (pos + n > text.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::string> FormatDate(std::int64_t dayNumber) {
  if (dayNumber < kFirstDay || dayNumber > kLastDay) return std::nullopt;
  const core::CivilDate date = core::DateOfDayNumber(dayNumber);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year), date.month,
                date.day);
  return std::string(text);
}

std::optional<std::string> FormatTime(std::int64_t ms) {
  if (ms < 0 || ms >= kMsPerDay) return std::nullopt;
  const core::TimeOfDay t = core::SplitTimeOfDay(ms);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.hours, t.minutes, t.seconds,
                t.milliseconds);
  return std::string(text);
}

std::optional<std::string> FormatDateTime(double value) {
  // Comes before the cast to an integer, which is undefined for NaN, infinities and values too
  // large for the type.
  if (!std::isfinite(value) || value < kFirstDay || value >= kLastDay + 1) return std::nullopt;
  auto day = static_cast<std::int64_t>(std::floor(value));
  auto ms = static_cast<std::int64_t>(std::llround((value - static_cast<double>(day)) * kMsPerDay));
  if (ms >= kMsPerDay) {  // rounded up into the next day
    ++day;
    ms -= kMsPerDay;
  }
  // On the last writable day the carry above leaves the range, so the date is checked again here.
  // `ms` is below one day by now, so FormatTime has a value to dereference.
  const std::optional<std::string> date = FormatDate(day);
  if (!date) return std::nullopt;
  return *date + "T" + *FormatTime(ms);
}

std::optional<std::int64_t> ParseDate(std::string_view text) {
  int y = 0, m = 0, d = 0;
  // The length test comes first because the fixed positions after it are read without a bounds
  // check.
  if (text.size() != 10 || !Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, m) ||
      text[7] != '-' || !Digits(text, 8, 2, d)) {
    return std::nullopt;
  }
  if (!core::IsValidDate(y, m, d)) return std::nullopt;
  return DayNumber(y, m, d);
}

std::optional<std::int64_t> ParseTime(std::string_view text) {
  int h = 0, mi = 0, s = 0;
  if (text.size() < 8 || !Digits(text, 0, 2, h) || text[2] != ':' || !Digits(text, 3, 2, mi) ||
      text[5] != ':' || !Digits(text, 6, 2, s)) {
    return std::nullopt;
  }
  int ms = 0;
  if (text.size() > 8) {
    const std::size_t digits = text.size() - 9;
    if (text[8] != '.' || digits < 1 || digits > 3 || !Digits(text, 9, digits, ms)) {
      return std::nullopt;
    }
    // Scales a short fraction to milliseconds: ".25" is read as 25 with two digits, so one more
    // factor of ten gives 250.
    for (std::size_t i = digits; i < 3; ++i) ms *= 10;
  }
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  return core::MillisecondsOfDay(h, mi, s, ms);
}

std::optional<double> ParseDateTime(std::string_view text) {
  // 19 is ten characters of date, the T and the shortest time, "13:45:00".
  if (text.size() < 19 || text[10] != 'T') return std::nullopt;
  const std::optional<std::int64_t> day = ParseDate(text.substr(0, 10));
  const std::optional<std::int64_t> ms = ParseTime(text.substr(11));
  if (!day || !ms) return std::nullopt;
  return DateTimeValue(*day, *ms);
}

}  // namespace cdstool
