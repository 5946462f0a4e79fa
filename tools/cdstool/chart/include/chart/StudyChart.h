#pragma once
// A study's chart: lines of medians over record counts, each inside its
// min-max band, on logarithmic axes labelled at 1-2-5 steps, each line
// with its own colour, dashes and marker; below it a smaller panel with
// each line's medians over the first line's. Drawn off screen (no display is ever
// needed) into the bytes of a PNG or SVG file. Texts are UTF-8; Chinese
// names are drawn in the Ming face the program uses where the sans face
// lacks the glyphs.

#include <stdexcept>
#include <string>
#include <vector>

namespace chart {

// The size of the drawing: pixels of the PNG, the SVG's width and height.
inline constexpr int kChartWidth = 1600;
inline constexpr int kChartHeight = 1000;

struct ChartPoint {
  double x = 0;      // > 0 (logarithmic axis)
  double low = 0;    // the band, > 0
  double value = 0;  // the line, low <= value <= high
  double high = 0;
};

struct ChartLine {
  std::string name;       // the legend's text
  std::string shortName;  // in the ratio panel's legend; `name` when empty
  std::vector<ChartPoint> points;
};

struct ChartContent {
  std::string title;
  std::string xTitle;
  std::string yTitle;
  std::string ratioTitle;  // the ratio panel's y axis
  std::vector<ChartLine> lines;
};

enum class ChartFormat { kPng, kSvg };

// The format a file name asks for: ".png" or ".svg" in any letter case.
// False for any other name.
bool ChartFormatOf(const std::string& path, ChartFormat& format);

class ChartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The chart as the bytes of a file of `format`. Throws ChartError when the
// drawing cannot be made.
std::string DrawChart(const ChartContent& content, ChartFormat format);

}  // namespace chart
