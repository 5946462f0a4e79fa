#pragma once
// The numbers of a study's chart, apart from its drawing: where the
// logarithmic axes are labelled (1-2-5 steps, so that 85 and 94 are told
// apart on a glance at their neighbours), the labels' texts, and the lines
// of the ratio panel.

#include <string>
#include <vector>

#include "chart/StudyChart.h"

namespace chart {

// The values 1, 2 and 5 times a power of ten within [from, to], ascending;
// from > 0.
std::vector<double> OneTwoFiveTicks(double from, double to);
// The same, with finer steps (1.1, 1.2, 1.5, ...) when 1-2-5 gives fewer
// than three: a ratio near 1 still gets a scale.
std::vector<double> LogTicks(double from, double to);

// A tick's text: "0.5", "20", "1000", "2e+06" for the large ones.
std::string TickText(double value);

// Each line after the first over the first: its medians divided by the
// first line's at the same x (points without a partner are left out).
// Names are "SHORT / FIRST'S SHORT" (see ChartLine::shortName).
std::vector<ChartLine> RatioLines(const std::vector<ChartLine>& lines);

}  // namespace chart
