/*
 * Works out tick values, tick texts and ratio lines with plain arithmetic and no drawing. Both
 * tick functions go through StepTicks, which walks the decades of a range; LogTicks tries the
 * coarse steps first.
 */
#include "chart/ChartScale.h"

#include <cmath>
#include <cstdio>

namespace chart {

namespace {

std::vector<double> StepTicks(double from, double to, const std::vector<double>& steps) {
  std::vector<double> ticks;
  // Also refuses NaN; log10 below needs a positive start.
  if (!(from > 0) || !(to >= from)) return ticks;
  // For 30 to 300 the decades 10 and 100 are walked, and steps 1, 2, 5 leave 50, 100, 200.
  for (int exponent = static_cast<int>(std::floor(std::log10(from)));; ++exponent) {
    const double decade = std::pow(10.0, exponent);
    if (decade > to) break;
    for (const double step : steps) {
      const double tick = step * decade;
      // A little slack, so that a range ending on a tick keeps it.
      if (tick >= from * (1 - 1e-9) && tick <= to * (1 + 1e-9)) ticks.push_back(tick);
    }
  }
  return ticks;
}

const std::string& ShortName(const ChartLine& line) {
  return line.shortName.empty() ? line.name : line.shortName;
}

}  // namespace

std::vector<double> OneTwoFiveTicks(double from, double to) {
  return StepTicks(from, to, {1, 2, 5});
}

std::vector<double> LogTicks(double from, double to) {
  std::vector<double> ticks = OneTwoFiveTicks(from, to);
  // From 0.8 to 1.5 the coarse steps give only 1; the finer ones give 1, 1.1, 1.2, 1.3 and 1.5.
  if (ticks.size() >= 3) return ticks;
  return StepTicks(from, to, {1, 1.1, 1.2, 1.3, 1.5, 1.7, 2, 2.5, 3, 4, 5, 7});
}

std::string TickText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 1e5 ? "%.0e" : "%g", value);
  return text;
}

std::vector<ChartLine> RatioLines(const std::vector<ChartLine>& lines) {
  std::vector<ChartLine> ratios;
  if (lines.size() < 2) return ratios;
  const ChartLine& base = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ChartLine ratio;
    ratio.name = ShortName(lines[i]) + " / " + ShortName(base);
    for (const ChartPoint& p : lines[i].points) {
      for (const ChartPoint& b : base.points) {
        // x values must match exactly, and a base median of zero is skipped to avoid dividing by
        // it.
        if (b.x != p.x || !(b.value > 0)) continue;
        const double r = p.value / b.value;
        ratio.points.push_back({p.x, r, r, r});
      }
    }
    ratios.push_back(std::move(ratio));
  }
  return ratios;
}

}  // namespace chart
