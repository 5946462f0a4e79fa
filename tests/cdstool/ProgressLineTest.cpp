// The progress line fits the width it is given, keeps a free column so it
// never wraps, and shows as much as fits: the bar, the share, the count of
// the total, the rate and the time left.
#include <gtest/gtest.h>

#include "text/Progress.h"

namespace cdstool {
namespace {

TEST(ProgressLineTest, FitsEveryWidthAndShowsWhatFits) {
  struct Case {
    std::size_t done, total;
    Progress::Unit unit;
    double seconds;
    int width;
    std::vector<std::string> shows;
  };
  const std::vector<Case> cases = {
      {5000,
       10000,
       Progress::kCount,
       2.0,
       120,
       {"export [", "]  50%", "5000/10.0k", "2500/s", "0:02 left"}},
      {5000, 10000, Progress::kCount, 2.0, 40, {"export", "50%"}},
      {3'000'000,
       12'000'000,
       Progress::kBytes,
       1.0,
       100,
       {"3.0 MB/12.0 MB", "3.0 MB/s", "0:03 left"}},
      {10000, 10000, Progress::kCount, 4.0, 80, {"100%", "10.0k/10.0k", "2500/s"}},
      {1000, 2'000'000, Progress::kCount, 1.0, 200, {"1000/2.00M", "1000/s", "33:19 left"}},
      {0, 0, Progress::kCount, 75.0, 80, {"export  1:15"}},
      {5, 10, Progress::kCount, 1.0, 12, {"export"}},
  };
  for (const Case& c : cases) {
    const std::string line = Progress::Line("export", c.done, c.total, c.unit, c.seconds, c.width);
    EXPECT_LT(line.size(), static_cast<std::size_t>(c.width)) << line;
    for (const std::string& part : c.shows) {
      EXPECT_NE(line.find(part), std::string::npos) << "'" << line << "' lacks '" << part << "'";
    }
  }
  // Done is done: no time left is claimed.
  EXPECT_EQ(Progress::Line("x", 10, 10, Progress::kCount, 1.0, 100).find("left"),
            std::string::npos);
}

TEST(ProgressLineTest, TheBarGrowsWithTheWorkAndFillsTheRoom) {
  const std::string half = Progress::Line("x", 50, 100, Progress::kCount, 0, 60);
  const std::string all = Progress::Line("x", 100, 100, Progress::kCount, 0, 60);
  EXPECT_EQ(half.size(), all.size());
  EXPECT_EQ(half.size(), 59u);
  const auto filled = [](const std::string& line) {
    return std::count(line.begin(), line.end(), '#');
  };
  EXPECT_GT(filled(all), 0);
  EXPECT_NEAR(static_cast<double>(filled(half)), filled(all) / 2.0, 1.0);
}

}  // namespace
}  // namespace cdstool
