/*
 * Writes day numbers, milliseconds of a day and date-time values as ISO text and reads them back.
 * The Append functions do the formatting onto a caller's string; the Format functions run them on
 * a fresh string and turn false into nullopt. The date-time functions split a value into day and
 * milliseconds, carry between the two where needed, and leave the parts to the date and time
 * functions. A refusal is a return value, not an exception.
 */
#include "text/IsoDateText.h"

#include <cmath>

namespace cdstool {

namespace {

// Reads exactly `n` digits at `pos`.
bool Digits(std::string_view text, std::size_t pos, std::size_t n, int& out) {
  // Tested before the loop so that text[i] stays in range. After a non-digit `out` holds the
  // digits read so far, so it counts only when the result is true.
  if (pos + n > text.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool AppendIsoDate(std::int64_t dayNumber, std::string& out) {
  // This must come before the cache test: day 0 would match the initial lastDay and append the
  // placeholder text.
  if (dayNumber < kFirstDay || dayNumber > kLastDay) return false;
  // A column's dates come in runs of the same day: the last one's text is
  // kept, a thread's own.
  thread_local std::int64_t lastDay = 0;  // no day has the number 0
  thread_local char text[] = "0000-00-00";
  if (dayNumber != lastDay) {
    const core::CivilDate date = core::DateOfDayNumber(dayNumber);
    int year = static_cast<int>(date.year);
    for (int i = 3; i >= 0; --i, year /= 10) text[i] = static_cast<char>('0' + year % 10);
    text[5] = static_cast<char>('0' + date.month / 10);
    text[6] = static_cast<char>('0' + date.month % 10);
    text[8] = static_cast<char>('0' + date.day / 10);
    text[9] = static_cast<char>('0' + date.day % 10);
    lastDay = dayNumber;
  }
  out.append(text, 10);
  return true;
}

bool AppendIsoTime(std::int64_t ms, std::string& out) {
  if (ms < 0 || ms >= kMsPerDay) return false;
  const core::TimeOfDay t = core::SplitTimeOfDay(ms);
  char text[] = "00:00:00.000";
  const auto two = [&text](std::size_t at, int value) {
    text[at] = static_cast<char>('0' + value / 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
  };
  two(0, t.hours);
  two(3, t.minutes);
  two(6, t.seconds);
  two(9, t.milliseconds / 10);
  text[11] = static_cast<char>('0' + t.milliseconds % 10);
  out.append(text, t.milliseconds == 0 ? 8 : 12);
  return true;
}

bool AppendIsoDateTime(double value, std::string& out) {
  // NaN would pass both range comparisons, so finiteness is tested first; only then can the floor
  // be cast to an integer.
  if (!std::isfinite(value) || value < kFirstDay || value >= kLastDay + 1) return false;
  auto day = static_cast<std::int64_t>(std::floor(value));
  auto ms = static_cast<std::int64_t>(std::llround((value - static_cast<double>(day)) * kMsPerDay));
  // A fraction of 0.9999999999 gives about 86399999.99 ms, which rounds to 86400000, the next
  // midnight. After kLastDay that day has no text and AppendIsoDate refuses it.
  if (ms >= kMsPerDay) {  // rounded up into the next day
    ++day;
    ms -= kMsPerDay;
  }
  const std::size_t start = out.size();
  if (!AppendIsoDate(day, out)) {
    out.resize(start);
    return false;
  }
  out.push_back(' ');
  return AppendIsoTime(ms, out);
}

std::optional<std::string> FormatIsoDate(std::int64_t dayNumber) {
  std::string text;
  if (!AppendIsoDate(dayNumber, text)) return std::nullopt;
  return text;
}

std::optional<std::string> FormatIsoTime(std::int64_t ms) {
  std::string text;
  if (!AppendIsoTime(ms, text)) return std::nullopt;
  return text;
}

std::optional<std::string> FormatIsoDateTime(double value) {
  std::string text;
  if (!AppendIsoDateTime(value, text)) return std::nullopt;
  return text;
}

std::optional<std::int64_t> ParseIsoDate(std::string_view text) {
  int y = 0, m = 0, d = 0;
  if (text.size() != 10 || !Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, m) ||
      text[7] != '-' || !Digits(text, 8, 2, d)) {
    return std::nullopt;
  }
  if (!core::IsValidDate(y, m, d)) return std::nullopt;
  return DayNumber(y, m, d);
}

std::optional<std::int64_t> ParseIsoTime(std::string_view text) {
  int h = 0, mi = 0, s = 0;
  if (text.size() < 5 || !Digits(text, 0, 2, h) || text[2] != ':' || !Digits(text, 3, 2, mi)) {
    return std::nullopt;
  }
  if (text.size() > 5 && (text.size() < 8 || text[5] != ':' || !Digits(text, 6, 2, s))) {
    return std::nullopt;
  }
  int ms = 0;
  if (text.size() > 8) {
    const std::size_t digits = text.size() - 9;
    if (text[8] != '.' || digits < 1 || digits > 3 || !Digits(text, 9, digits, ms)) {
      return std::nullopt;
    }
    // A short fraction is scaled to milliseconds: ".5" reads as 5 from one digit, and two
    // multiplications make it 500.
    for (std::size_t i = digits; i < 3; ++i) ms *= 10;
  }
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  return core::MillisecondsOfDay(h, mi, s, ms);
}

namespace {

// The minutes east of UTC of a "Z" or "+HH:MM" / "-HH:MM" suffix; 0 without
// one. `text` is cut to what precedes it.
std::optional<int> TakeOffset(std::string_view& text) {
  if (text.ends_with('Z')) {
    text.remove_suffix(1);
    return 0;
  }
  if (text.size() < 6) return 0;
  const std::string_view tail = text.substr(text.size() - 6);
  if (tail[0] != '+' && tail[0] != '-') return 0;
  int h = 0, m = 0;
  if (!Digits(tail, 1, 2, h) || tail[3] != ':' || !Digits(tail, 4, 2, m) || h > 23 || m > 59) {
    return std::nullopt;
  }
  text.remove_suffix(6);
  return (tail[0] == '-' ? -1 : 1) * (h * 60 + m);
}

}  // namespace

std::optional<double> ParseIsoDateTime(std::string_view text) {
  // Sixteen characters are the shortest date with HH:MM. This also keeps substr(11) in range after
  // the suffix is cut: an offset's sign cannot stand at index 10, where the separator is, so at
  // least 11 characters remain.
  if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ')) return std::nullopt;
  const std::optional<int> offset = TakeOffset(text);
  if (!offset) return std::nullopt;
  std::optional<std::int64_t> day = ParseIsoDate(text.substr(0, 10));
  const std::optional<std::int64_t> time = ParseIsoTime(text.substr(11));
  if (!day || !time) return std::nullopt;
  // 01:30+08:00 gives 5400000 - 28800000 = -23400000 ms, which becomes 17:30 of the day before. An
  // offset is at most 23:59, so a carry of one day is enough.
  std::int64_t ms = *time - std::int64_t{*offset} * 60000;
  if (ms < 0) {
    --*day;
    ms += kMsPerDay;
  } else if (ms >= kMsPerDay) {
    ++*day;
    ms -= kMsPerDay;
  }
  // The carry can leave the range of writable dates, as 0001-01-01T00:00+01:00 does.
  if (*day < kFirstDay || *day > kLastDay) return std::nullopt;
  return DateTimeValue(*day, ms);
}

}  // namespace cdstool
