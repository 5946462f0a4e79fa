// The study's chart: its y axes labelled at 1-2-5 steps (finer for a ratio
// near 1), the ratio panel's lines, and a drawing that carries them.
#include <gtest/gtest.h>

#include "chart/ChartScale.h"
#include "chart/StudyChart.h"

namespace chart {
namespace {

TEST(StudyChartTest, TicksAtOneTwoFiveAndFinerNearOne) {
  struct Case {
    double from, to;
    std::vector<double> ticks;
  };
  const std::vector<Case> cases = {
      {8, 1200, {10, 20, 50, 100, 200, 500, 1000}},
      {0.3, 3, {0.5, 1, 2}},
      {10, 10, {10}},
      {85, 94, {}},
      {0.8, 1.35, {1, 1.1, 1.2, 1.3}},  // finer: 1-2-5 gives only 1
      {1, 0.5, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = LogTicks(c.from, c.to);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.from << " to " << c.to;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
  }
  EXPECT_EQ(OneTwoFiveTicks(0.8, 1.35), std::vector<double>{1});
  EXPECT_EQ(TickText(0.5), "0.5");
  EXPECT_EQ(TickText(20), "20");
  EXPECT_EQ(TickText(1000), "1000");
  EXPECT_EQ(TickText(2e6), "2e+06");
}

std::vector<ChartLine> Lines() {
  return {{"no index: close, open", "沒加索引", {{1000, 1, 2, 3}, {10000, 10, 20, 30}}},
          {"t1: ordered", "有加索引", {{1000, 2, 2.2, 3}, {10000, 21, 22, 23}, {5e4, 1, 2, 3}}},
          {"SQLite", "", {{1000, 9, 10, 11}}}};
}

TEST(StudyChartTest, RatiosAreEachLineOverTheFirstAtTheSameCount) {
  const std::vector<ChartLine> ratios = RatioLines(Lines());
  ASSERT_EQ(ratios.size(), 2u);
  EXPECT_EQ(ratios[0].name, "有加索引 / 沒加索引");
  EXPECT_EQ(ratios[1].name, "SQLite / 沒加索引");
  ASSERT_EQ(ratios[0].points.size(), 2u);  // 5e4 has no partner
  EXPECT_DOUBLE_EQ(ratios[0].points[0].value, 1.1);
  EXPECT_DOUBLE_EQ(ratios[0].points[1].value, 1.1);
  EXPECT_DOUBLE_EQ(ratios[0].points[1].x, 10000);
  ASSERT_EQ(ratios[1].points.size(), 1u);
  EXPECT_DOUBLE_EQ(ratios[1].points[0].value, 5);
  EXPECT_TRUE(RatioLines({Lines()[0]}).empty());
}

TEST(StudyChartTest, TheDrawingLabelsBothPanelsAndNamesEveryLine) {
  ChartContent content;
  content.title = "A study";
  content.xTitle = "records";
  content.yTitle = "milliseconds";
  content.ratioTitle = "ratio";
  content.lines = {Lines()[0], Lines()[1]};  // ratios near 1
  const std::string svg = DrawChart(content, ChartFormat::kSvg);
  const auto text = [&svg](const std::string& t) {
    return svg.find(">" + t + "<") != std::string::npos;
  };
  // The main panel's y labels between the powers of ten, and the ratio
  // panel's near 1.
  for (const char* label : {"2", "5", "20", "1", "1.1"}) EXPECT_TRUE(text(label)) << label;
  for (const char* name : {"no index: close, open", "t1: ordered", "milliseconds", "ratio"}) {
    EXPECT_TRUE(text(name)) << name;
  }
  EXPECT_TRUE(text("Medians over ")) << svg;  // the ratio panel's title
}

}  // namespace
}  // namespace chart
