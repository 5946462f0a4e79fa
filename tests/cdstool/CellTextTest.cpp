// Text forms of values: each type's CSV text reads back as the same value,
// and the calendar arithmetic agrees with known day numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "csv/CellValue.h"
#include "csv/CsvWriter.h"
#include "text/IsoDateText.h"

namespace cdstool {
namespace {

// Only the type and size are set; every other member of the column keeps its default.
CsvColumn Column(data::TFieldType type, int size = 0) {
  CsvColumn column;
  column.type = type;
  column.size = size;
  return column;
}

TEST(IsoDateTextTest, DayNumbersAndTexts) {
  // Days count from 1 at 0001-01-01, so 0 and kLastDay + 1 below are the nearest numbers outside
  // the range, and both give no text.
  EXPECT_EQ(DayNumber(1, 1, 1), 1);
  EXPECT_EQ(DayNumber(1, 12, 31), 365);
  EXPECT_EQ(DayNumber(1899, 12, 30), 693594);  // the usual epoch of day-fraction dates
  EXPECT_EQ(DayNumber(9999, 12, 31), kLastDay);
  EXPECT_EQ(FormatIsoDate(DayNumber(2024, 2, 29)), "2024-02-29");
  EXPECT_EQ(FormatIsoDate(0), std::nullopt);
  EXPECT_EQ(FormatIsoDate(kLastDay + 1), std::nullopt);
  EXPECT_EQ(FormatIsoTime(0), "00:00:00");  // no fraction when there is none
  EXPECT_EQ(FormatIsoTime(kMsPerDay - 1), "23:59:59.999");
  EXPECT_EQ(FormatIsoTime(kMsPerDay), std::nullopt);
  // A value a hair under the next day rounds into it.
  EXPECT_EQ(FormatIsoDateTime(DayNumber(2024, 1, 31) + 1 - 1e-10), "2024-02-01 00:00:00");
  EXPECT_EQ(FormatIsoDateTime(std::nan("")), std::nullopt);
  // The fraction is read as a decimal, so .25 is 250 ms, not 25: 13 h is 46,800,000 ms, 45 min is
  // 2,700,000 ms, and 250 more make 49,500,250.
  EXPECT_EQ(ParseIsoTime("13:45:00.25"), 49500250);
  EXPECT_EQ(ParseIsoTime("13:45:00."), std::nullopt);
  EXPECT_EQ(ParseIsoDate("2023-02-29"), std::nullopt);
  EXPECT_EQ(ParseIsoDate("0000-01-01"), std::nullopt);
  EXPECT_EQ(ParseIsoDateTime("2024-01-31 13:45:0"), std::nullopt);
}

TEST(CellTextTest, EveryDateTimeMillisecondOfADayRoundTrips) {
  const std::int64_t day = DayNumber(2030, 12, 31);
  // The step samples 86,660 times of the day. As 997 shares no factor with 1000, the samples still
  // run through every fraction from .000 to .999.
  for (std::int64_t ms = 0; ms < kMsPerDay; ms += 997) {
    const std::optional<std::string> text = FormatIsoDateTime(DateTimeValue(day, ms));
    ASSERT_TRUE(text);
    // The doubles are compared exactly, so parsing must rebuild the very value that DateTimeValue
    // gives, not one merely close to it.
    EXPECT_EQ(ParseIsoDateTime(*text), DateTimeValue(day, ms)) << *text;
  }
}

struct RoundTripCase {
  data::TFieldType type;
  int size;
  const char* text;
};

// Each text must already be in the form FormatCell writes, because the result is compared with the
// input byte for byte. For ftWideString the size counts UTF-16 units, so one character outside the
// basic plane fills a size of 2.
TEST(CellTextTest, TextsReadBackToTheSameText) {
  const RoundTripCase cases[] = {
      {data::TFieldType::ftFloat, 0, "0.1"},
      {data::TFieldType::ftFloat, 0, "-1.7976931348623157e+308"},
      {data::TFieldType::ftFloat, 0, "5e-324"},
      {data::TFieldType::ftFloat, 0, "inf"},
      {data::TFieldType::ftCurrency, 0, "-0"},
      {data::TFieldType::ftLargeint, 0, "-9223372036854775808"},
      {data::TFieldType::ftDate, 0, "0001-01-01"},
      {data::TFieldType::ftTime, 0, "00:00:00.001"},
      {data::TFieldType::ftDateTime, 0, "9999-12-31 23:59:59.999"},
      {data::TFieldType::ftTime, 0, "13:45:00"},
      {data::TFieldType::ftBoolean, 0, "false"},
      {data::TFieldType::ftBlob, 0, "00017f80ff"},
      {data::TFieldType::ftMemo, 0, "\xE7\xB9\x81\xE9\xAB\x94 line\nbreak"},
      {data::TFieldType::ftWideString, 2, "\xE4\xB8\xAD\xE6\x96\x87"},
      {data::TFieldType::ftWideString, 2, "\xF0\x9F\x98\x80"},  // any character, as a pair
  };
  for (const RoundTripCase& c : cases) {
    const CsvColumn column = Column(c.type, c.size);
    CellValue value;
    ParseCell(column, c.text, false, false, value);
    std::string text;
    FormatCell(column, value, text);
    EXPECT_EQ(text, c.text);
  }
  // NaN is unequal even to itself, so the parsed number is checked with isnan.
  CellValue nan;
  ParseCell(Column(data::TFieldType::ftFloat), "nan", false, false, nan);
  EXPECT_TRUE(std::isnan(nan.real));
}

// The last argument matters for an empty text: true writes a pair of quotes, false writes nothing.
// The bars show where each value ends, even an empty one.
TEST(CsvWriterTest, QuotesOnlyWhatNeedsIt) {
  std::string out;
  AppendCsvValue(out, "plain", true);
  out += '|';
  AppendCsvValue(out, "", true);
  out += '|';
  AppendCsvValue(out, "", false);
  out += '|';
  AppendCsvValue(out, "a,\"b\"\r\n", false);
  EXPECT_EQ(out, "plain|\"\"||\"a,\"\"b\"\"\r\n\"");
}

TEST(CellTextTest, Utf8Validation) {
  EXPECT_TRUE(IsValidUtf8("ascii \xE4\xB8\xAD \xF0\x9F\x98\x80"));
  // In order: a lone continuation byte, a sequence cut short, an overlong form, a surrogate
  // (U+D800), a code above U+10FFFF and a five-byte form.
  for (const char* bad : {"\x80", "\xC3", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\xF8\x88\x80\x80\x80"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  }
  // One unit each for the letter and the Chinese character, two for the emoji's surrogate pair.
  EXPECT_EQ(Utf16Length("a\xE4\xB8\xAD\xF0\x9F\x98\x80"), 4u);
}

}  // namespace
}  // namespace cdstool
