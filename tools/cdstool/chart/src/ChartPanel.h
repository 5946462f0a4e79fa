#pragma once
// One panel of a study's chart: lines of medians (with their min-max bands
// in the main panel) on logarithmic axes. Qt's log axis labels only the
// powers of ten and its legend's marks are too short for dashes, so once
// the scene is laid out the panel labels its y axis at 1-2-5 steps itself
// and draws its own legend, each mark long enough to show the line's
// dashes and marker.

#include <QChart>
#include <QFont>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QLogValueAxis>
#include <string>
#include <vector>

#include "chart/StudyChart.h"

namespace chart {

// The sans face for Latin text, the program's Ming face for Chinese.
inline constexpr char kSansFace[] = "DejaVu Sans";
inline constexpr char kMingFace[] = "AR PL UMing TW";
QFont Face(int pixels, bool bold = false);
QString Text(const std::string& utf8);

struct PanelText {
  std::string title;
  std::string xTitle;
  std::string yTitle;
};

class ChartPanel {
 public:
  // `lines` are drawn with the looks from `firstLook` on; `bands` adds each
  // line's band, `baseline` a line at y = 1 in the first look (the ratio
  // panel's base). Throws ChartError for points a log axis cannot take.
  ChartPanel(const std::vector<ChartLine>& lines, const PanelText& text, std::size_t firstLook,
             bool bands, bool baseline);
  // The chart, for the scene, which then owns it.
  QChart* chart() const { return chart_; }
  // Adds the y axis's labels and grid lines, and the legend when asked, to
  // `scene`; call it once the layout has settled.
  void Decorate(QGraphicsScene& scene, bool legend) const;

 private:
  void AddLine(const ChartLine& line, std::size_t look, bool band);
  void AddBaseline(double xFrom, double xTo);
  void LabelYAxis(QGraphicsScene& scene) const;
  void DrawLegend(QGraphicsScene& scene) const;

  QChart* chart_ = nullptr;
  QLogValueAxis* xAxis_ = nullptr;
  QLogValueAxis* yAxis_ = nullptr;
  std::string yTitle_;
  QLineSeries* anchor_ = nullptr;  // any series on both axes, to map values to places
  std::vector<std::pair<std::string, std::size_t>> legend_;  // names and looks
};

}  // namespace chart
