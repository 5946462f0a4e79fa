#pragma once
// Calendar arithmetic shared by everything that shows or reads dates and
// times: a date is a day number counted from 0001-01-01 as day 1 (the
// proleptic Gregorian calendar), a time the milliseconds since midnight.
// The texts are the callers' own; this is only the arithmetic.

#include <cstdint>

namespace core {

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Day numbers of 0001-01-01 and 9999-12-31, the range a date text can name.
inline constexpr std::int64_t kFirstDayNumber = 1;
inline constexpr std::int64_t kLastDayNumber = 3'652'059;

struct CivilDate {
  std::int64_t year = 1;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
};

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;
};

bool IsLeapYear(std::int64_t year);
// `month` must be 1 to 12.
int DaysInMonth(std::int64_t year, int month);
// True for a day that exists in the years 1 to 9999.
bool IsValidDate(std::int64_t year, int month, int day);

// The day number of a date; month and day are not checked, so callers
// validate first. Any day number converts back, even outside the range.
std::int64_t DayNumber(std::int64_t year, int month, int day);
CivilDate DateOfDayNumber(std::int64_t dayNumber);

// `milliseconds` must be in [0, kMillisecondsPerDay).
TimeOfDay SplitTimeOfDay(std::int64_t milliseconds);
std::int64_t MillisecondsOfDay(int hours, int minutes, int seconds, int milliseconds);

}  // namespace core
