#include "CalendarText.h"

#include <cmath>
#include <cstdio>

namespace cdstool {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and
// back (the well-known era algorithm: 400-year eras of 146097 days).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// Day number 1 is 0001-01-01.
const std::int64_t kDayNumberOffset = 1 - DaysFromCivil(1, 1, 1);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `n` digits at `pos`.
bool Digits(std::string_view text, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > text.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::int64_t DayNumber(int year, int month, int day) {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
         kDayNumberOffset;
}

std::optional<std::string> FormatDate(std::int64_t dayNumber) {
  if (dayNumber < kFirstDay || dayNumber > kLastDay) return std::nullopt;
  int y = 0, m = 0, d = 0;
  CivilFromDays(dayNumber - kDayNumberOffset, y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return std::string(text);
}

std::optional<std::string> FormatTime(std::int64_t ms) {
  if (ms < 0 || ms >= kMsPerDay) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3'600'000),
                static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60),
                static_cast<int>(ms % 1000));
  return std::string(text);
}

std::optional<std::string> FormatDateTime(double value) {
  if (!std::isfinite(value) || value < kFirstDay || value >= kLastDay + 1) return std::nullopt;
  auto day = static_cast<std::int64_t>(std::floor(value));
  auto ms = static_cast<std::int64_t>(std::llround((value - static_cast<double>(day)) * kMsPerDay));
  if (ms >= kMsPerDay) {  // rounded up into the next day
    ++day;
    ms -= kMsPerDay;
  }
  const std::optional<std::string> date = FormatDate(day);
  if (!date) return std::nullopt;
  return *date + "T" + *FormatTime(ms);
}

std::optional<std::int64_t> ParseDate(std::string_view text) {
  int y = 0, m = 0, d = 0;
  if (text.size() != 10 || !Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, m) ||
      text[7] != '-' || !Digits(text, 8, 2, d)) {
    return std::nullopt;
  }
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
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
    for (std::size_t i = digits; i < 3; ++i) ms *= 10;
  }
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  return ((h * 60LL + mi) * 60 + s) * 1000 + ms;
}

std::optional<double> ParseDateTime(std::string_view text) {
  if (text.size() < 19 || text[10] != 'T') return std::nullopt;
  const std::optional<std::int64_t> day = ParseDate(text.substr(0, 10));
  const std::optional<std::int64_t> ms = ParseTime(text.substr(11));
  if (!day || !ms) return std::nullopt;
  return DateTimeValue(*day, *ms);
}

}  // namespace cdstool
