// --records as study reads it: the forms a count may take, the order and
// the limits, exactly (a count is never rounded into or out of range).

#include <gtest/gtest.h>

#include "ToolError.h"
#include "study/RecordCounts.h"

namespace cdstool {
namespace {

TEST(StudyRecordCountsTest, TakesPlainNumbersAndPowersOfTen) {
  const struct {
    const char* text;
    std::vector<std::int64_t> counts;
  } cases[] = {
      {"10000,100000,1000000", {10000, 100000, 1000000}},
      {"1e6,5e6", {1000000, 5000000}},
      {"5E6,1e4,1e4", {10000, 5000000}},  // ascending, each once
      {"2.5e5", {250000}},
      {"1.50e1", {15}},
      {"0010", {10}},
      {"1", {1}},
      {"2147483647", {2147483647}},
      {"2.147483647e9", {2147483647}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRecordCounts(c.text), c.counts) << c.text;
}

TEST(StudyRecordCountsTest, RefusesWhatIsNoCountAsUsageAndOutOfRangeAsFailure) {
  for (const char* text : {"", ",", "1,", "ten", "1e", "1.", ".5", "1e+3", " 1", "1 ", "0x10"}) {
    EXPECT_THROW(ParseRecordCounts(text), UsageError) << text;
  }
  for (const char* text : {"0", "0e5", "-1", "1,-0", "2147483648", "2.1474836471e9", "1e10",
                           "1e1000", "99999999999999999999", "0.5", "1.25e1"}) {
    EXPECT_THROW(ParseRecordCounts(text), ToolError) << text;
  }
}

}  // namespace
}  // namespace cdstool
