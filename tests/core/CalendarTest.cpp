/*
 * Checks the conversions between dates and day numbers and between milliseconds and the time of
 * day, each in both directions. Known dates fix the numbering at chosen points, and a walk over
 * the whole range then shows that no day is skipped or repeated. That walk relies on DaysInMonth,
 * which has its own test with leap years and month lengths.
 */
#include "core/Calendar.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// One row serves both directions. For 0004-02-29, three years of 365 days give 1095, and 31 days
// of January plus 29 of February make it 1155.
struct DateCase {
  std::int64_t year;
  int month;
  int day;
  std::int64_t dayNumber;  // proleptic Gregorian ordinal, 0001-01-01 = 1
};

// Leap-year edges (divisible by 4, by 100, by 400) on both sides of the
// leap day, and the two ends of the range.
constexpr DateCase kDates[] = {
    {1, 1, 1, 1},           {1, 12, 31, 365},      {4, 2, 29, 1155},      {1600, 2, 29, 584082},
    {1899, 12, 30, 693594}, {1900, 2, 28, 693654}, {1900, 3, 1, 693655},  {1970, 1, 1, 719163},
    {2000, 2, 29, 730179},  {2000, 3, 1, 730180},  {2024, 2, 29, 738945}, {9999, 12, 31, 3652059},
};

TEST(CalendarTest, DayNumbersOfKnownDatesAndBack) {
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_TRUE(core::IsValidDate(c.year, c.month, c.day));
    EXPECT_EQ(core::DayNumber(c.year, c.month, c.day), c.dayNumber);
    const core::CivilDate date = core::DateOfDayNumber(c.dayNumber);
    EXPECT_EQ(date.year, c.year);
    EXPECT_EQ(date.month, c.month);
    EXPECT_EQ(date.day, c.day);
  }
  EXPECT_EQ(core::DayNumber(1, 1, 1), core::kFirstDayNumber);
  EXPECT_EQ(core::DayNumber(9999, 12, 31), core::kLastDayNumber);
}

// Every day of the range: each day number maps back to itself, and the
// date of the next day is the calendar's next day.
TEST(CalendarTest, EveryDayOfTheRangeRoundTripsAndFollowsTheLastOne) {
  // The walk compares each day with the one before, so it starts from the first day and loops from
  // the second.
  core::CivilDate previous = core::DateOfDayNumber(core::kFirstDayNumber);
  for (std::int64_t n = core::kFirstDayNumber + 1; n <= core::kLastDayNumber; ++n) {
    const core::CivilDate date = core::DateOfDayNumber(n);
    // ASSERT ends the test at the first wrong day; with EXPECT, one error could be reported
    // millions of times.
    ASSERT_EQ(core::DayNumber(date.year, date.month, date.day), n);
    // The expected date is worked out from the previous one alone. After 1900-02-28 the month has
    // ended, since February has 28 days that year, so day 1 of month 3 must follow; after a 31
    // December the year goes up too.
    const bool monthEnded = previous.day == core::DaysInMonth(previous.year, previous.month);
    const bool yearEnded = monthEnded && previous.month == 12;
    ASSERT_EQ(date.day, monthEnded ? 1 : previous.day + 1) << n;
    ASSERT_EQ(date.month, yearEnded ? 1 : monthEnded ? previous.month + 1 : previous.month) << n;
    ASSERT_EQ(date.year, yearEnded ? previous.year + 1 : previous.year) << n;
    previous = date;
  }
  EXPECT_EQ(previous.year, 9999);
}

TEST(CalendarTest, LeapYearsAndMonthLengths) {
  const struct {
    std::int64_t year;
    bool leap;
  } kYears[] = {{1, false},   {4, true},     {100, false}, {400, true},   {1900, false},
                {2000, true}, {2023, false}, {2024, true}, {2100, false}, {9996, true}};
  for (const auto& c : kYears) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(core::IsLeapYear(c.year), c.leap);
    EXPECT_EQ(core::DaysInMonth(c.year, 2), c.leap ? 29 : 28);
    // Three functions must agree on each year: the leap test, the length of February and the
    // validity of its 29th.
    EXPECT_EQ(core::IsValidDate(c.year, 2, 29), c.leap);
  }
  EXPECT_EQ(core::DaysInMonth(2023, 4), 30);
  EXPECT_EQ(core::DaysInMonth(2023, 12), 31);
}

TEST(CalendarTest, DatesOutsideTheCalendarAreNotValid) {
  // Each row is wrong in one part only, so a single missing bound check shows up. The first two
  // lie one day outside either end of the range.
  const struct {
    std::int64_t year;
    int month;
    int day;
  } kInvalid[] = {{0, 12, 31},  {10000, 1, 1}, {2023, 0, 1},  {2023, 13, 1},
                  {2023, 1, 0}, {2023, 1, 32}, {2023, 4, 31}, {2023, 2, 29}};
  for (const auto& c : kInvalid) {
    EXPECT_FALSE(core::IsValidDate(c.year, c.month, c.day))
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(CalendarTest, MillisecondsSplitIntoTheTimeOfDayAndBack) {
  // For example, 49'500'250 is 13 hours (46'800'000) plus 45 minutes (2'700'000) plus 250
  // milliseconds. The last row is the largest value within a day.
  const struct {
    std::int64_t ms;
    int h, n, s, z;
  } kTimes[] = {{0, 0, 0, 0, 0},
                {999, 0, 0, 0, 999},
                {1000, 0, 0, 1, 0},
                {59'999, 0, 0, 59, 999},
                {3'600'000, 1, 0, 0, 0},
                {49'500'250, 13, 45, 0, 250},
                {core::kMillisecondsPerDay - 1, 23, 59, 59, 999}};
  for (const auto& c : kTimes) {
    SCOPED_TRACE(c.ms);
    const core::TimeOfDay t = core::SplitTimeOfDay(c.ms);
    EXPECT_EQ(t.hours, c.h);
    EXPECT_EQ(t.minutes, c.n);
    EXPECT_EQ(t.seconds, c.s);
    EXPECT_EQ(t.milliseconds, c.z);
    EXPECT_EQ(core::MillisecondsOfDay(c.h, c.n, c.s, c.z), c.ms);
  }
}

}  // namespace
