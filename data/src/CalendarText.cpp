#include "CalendarText.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace data::calendar {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

const std::int64_t kDayOneOffset = DaysFromCivil(1, 1, 1) - 1;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Splits on any of `separators`; each part must be 1 to `maxDigits` digits.
bool SplitNumbers(std::string_view text, std::string_view separators, std::size_t maxDigits,
                  std::vector<int>& out) {
  out.clear();
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (part.empty() || part.size() > maxDigits) return false;
    int value = 0;
    const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
    if (result.ec != std::errc() || result.ptr != part.data() + part.size()) return false;
    out.push_back(value);
    if (end == text.size()) return true;
    start = end + 1;
  }
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::string FormatDate(std::int64_t dayNumber) {
  std::int64_t y = 0;
  unsigned m = 0;
  unsigned d = 0;
  CivilFromDays(dayNumber + kDayOneOffset, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld/%02u/%02u", static_cast<long long>(y), m, d);
  return text;
}

std::string FormatTime(std::int64_t milliseconds) {
  milliseconds %= kMillisecondsPerDay;
  if (milliseconds < 0) milliseconds += kMillisecondsPerDay;
  const auto h = static_cast<int>(milliseconds / 3'600'000);
  const auto n = static_cast<int>(milliseconds / 60'000 % 60);
  const auto s = static_cast<int>(milliseconds / 1000 % 60);
  const auto z = static_cast<int>(milliseconds % 1000);
  char text[32];
  if (z != 0) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", h, n, s, z);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, n, s);
  }
  return text;
}

bool ParseDate(std::string_view text, std::int64_t& dayNumber) {
  std::vector<int> parts;
  if (!SplitNumbers(Trim(text), "/-.", 4, parts) || parts.size() != 3) return false;
  const int y = parts[0];
  const int m = parts[1];
  const int d = parts[2];
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  dayNumber = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kDayOneOffset;
  return true;
}

bool ParseTime(std::string_view text, std::int64_t& milliseconds) {
  text = Trim(text);
  int z = 0;
  const std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    const std::string_view fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.size() > 3) return false;
    const auto result = std::from_chars(fraction.data(), fraction.data() + fraction.size(), z);
    if (result.ec != std::errc() || result.ptr != fraction.data() + fraction.size()) return false;
    for (std::size_t i = fraction.size(); i < 3; ++i) z *= 10;
    text = text.substr(0, dot);
  }
  std::vector<int> parts;
  if (!SplitNumbers(text, ":", 2, parts) || parts.size() < 2 || parts.size() > 3) return false;
  if (dot != std::string_view::npos && parts.size() != 3) return false;
  const int h = parts[0];
  const int n = parts[1];
  const int s = parts.size() == 3 ? parts[2] : 0;
  if (h > 23 || n > 59 || s > 59) return false;
  milliseconds = ((h * 60LL + n) * 60 + s) * 1000 + z;
  return true;
}

}  // namespace data::calendar
