/*
 * Converts dates to day numbers and back, and a time of day to milliseconds and back. Both date
 * directions pass through days since 1970-01-01 and differ from the public day number by one
 * constant. The conversions do not check their input; IsValidDate does, for years 1 to 9999.
 */
#include "core/Calendar.h"

namespace core {

namespace {

// Days from 1970-01-01 to a date, and back: the era algorithm, which counts
// in 400-year eras of 146097 days with the year starting on 1 March so the
// leap day falls last.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February belong to the year before: 1970-01-01 becomes year 1969, era 4, year 369
  // of it, day 306, and 584388 + 135080 - 719468 gives 0.
  y -= m <= 2;
  // Integer division truncates towards zero; the shift makes it round down, so year -1 falls in
  // era -1.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The last term keeps the era's final day, 146096, in year 399; without it 146000 / 365 would
  // give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<std::int64_t>(yoe) + era * 400 + (date.month <= 2);
  return date;
}

// Day number 1 is 0001-01-01.
const std::int64_t kDayNumberOffset = 1 - DaysFromCivil(1, 1, 1);

}  // namespace

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(std::int64_t year, int month, int day) {
  // The month is tested before DaysInMonth uses it as a table index.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

std::int64_t DayNumber(std::int64_t year, int month, int day) {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
         kDayNumberOffset;
}

CivilDate DateOfDayNumber(std::int64_t dayNumber) {
  return CivilFromDays(dayNumber - kDayNumberOffset);
}

TimeOfDay SplitTimeOfDay(std::int64_t milliseconds) {
  TimeOfDay time;
  // Hours are not reduced: 86400000 gives 24.
  time.hours = static_cast<int>(milliseconds / 3'600'000);
  time.minutes = static_cast<int>(milliseconds / 60'000 % 60);
  time.seconds = static_cast<int>(milliseconds / 1000 % 60);
  time.milliseconds = static_cast<int>(milliseconds % 1000);
  return time;
}

std::int64_t MillisecondsOfDay(int hours, int minutes, int seconds, int milliseconds) {
  return ((hours * 60LL + minutes) * 60 + seconds) * 1000 + milliseconds;
}

}  // namespace core
