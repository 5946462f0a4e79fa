/*
 * Builds a chart panel in two phases. The constructor checks the points, derives axis ranges from
 * them and fills a QChart with series that share two logarithmic axes. Once the chart is in a
 * scene and laid out, Decorate adds the y title, tick labels, extra grid lines and legend as
 * separate scene items, placed from the final plot area. The phases are joined by `anchor_`, a
 * series through which values are mapped to positions, and `legend_`, the names and looks noted
 * while lines were added.
 */
#include "ChartPanel.h"

#include <QAreaSeries>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QPen>
#include <QScatterSeries>
#include <algorithm>
#include <cmath>

#include "chart/ChartScale.h"

namespace chart {

namespace {

// Told apart by hue, by pen and by marker, so that the lines stay apart in
// grey too and where they run together; each is drawn thinner than the one
// before it, so a line on top of an earlier one leaves its edges showing.
struct LineLook {
  QColor color;
  Qt::PenStyle style;
  double width;
  QScatterSeries::MarkerShape marker;
  double markerSize;
};
const LineLook kLooks[] = {
    {QColor(0x1f, 0x5f, 0xbf), Qt::SolidLine, 5, QScatterSeries::MarkerShapeCircle, 16},
    {QColor(0xd9, 0x5f, 0x0e), Qt::DashLine, 3, QScatterSeries::MarkerShapeRectangle, 13},
    {QColor(0x2c, 0x8c, 0x3c), Qt::DashDotLine, 3, QScatterSeries::MarkerShapeTriangle, 16},
    {QColor(0x80, 0x3c, 0xa0), Qt::DotLine, 3, QScatterSeries::MarkerShapeRotatedRectangle, 15},
};
// Wraps round after the last look: with four looks, index 4 gets look 0 again.
const LineLook& Look(std::size_t index) { return kLooks[index % std::size(kLooks)]; }

constexpr double kLegendMark = 72;  // pixels: two dash-dot periods and a marker

QPen LinePen(const LineLook& look) {
  QPen pen(look.color, look.width, look.style);
  // Qt's default square cap lengthens every dash by half the pen's width at both ends, which would
  // narrow the gaps of these wide pens.
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

// Starts inside out, so the first point sets all four bounds. As a valid x is above 0, a maxX
// still at 0 means that no point was seen.
struct Bounds {
  double minX = INFINITY, maxX = 0, minY = INFINITY, maxY = 0;
};

Bounds BoundsOf(const std::vector<ChartLine>& lines, bool baseline) {
  Bounds b;
  for (const ChartLine& line : lines) {
    for (const ChartPoint& p : line.points) {
      // Written as a negated whole so that NaN, which fails every comparison, is refused too.
      if (!(p.x > 0 && p.low > 0 && p.low <= p.value && p.value <= p.high)) {
        throw ChartError("a point of \"" + line.name + "\" cannot be drawn on logarithmic axes");
      }
      b.minX = std::min(b.minX, p.x);
      b.maxX = std::max(b.maxX, p.x);
      b.minY = std::min(b.minY, p.low);
      b.maxY = std::max(b.maxY, p.high);
    }
  }
  if (b.maxX == 0) throw ChartError("the chart has no points");
  // Keeps y = 1 in the range when all ratios lie on one side of it: 0.4 to 0.8 becomes 0.4 to 1.
  if (baseline) {
    b.minY = std::min(b.minY, 1.0);
    b.maxY = std::max(b.maxY, 1.0);
  }
  return b;
}

// A range a little wider than [low, high], so that no point sits on the
// frame; `decade` makes it at least one decade wide (the x axis keeps a
// labelled power of ten).
void Range(double low, double high, bool decade, double& from, double& to) {
  // Equal factors give equal margins on a logarithmic axis, and a single value still gets a range.
  // With `decade`, 20 to 60 first becomes 16 to 75; the next power of ten is 100, so the end moves
  // to 120 and the label 100 fits.
  from = low / 1.25;
  to = high * 1.25;
  const double power = std::pow(10.0, std::ceil(std::log10(from)));
  if (decade && to < power * 1.2) to = power * 1.2;
}

QLogValueAxis* LogAxis(const std::string& title, double from, double to, bool labels) {
  auto* axis = new QLogValueAxis;
  axis->setBase(10);
  axis->setRange(from, to);
  // Whole numbers are enough because only the x axis shows these labels; a tick at 0.1 would read
  // "0".
  axis->setLabelFormat(QStringLiteral("%.0f"));
  axis->setMinorTickCount(8);
  axis->setTitleText(Text(title));
  axis->setTitleFont(Face(19, true));
  axis->setLabelsFont(Face(17));
  axis->setLabelsVisible(labels);
  axis->setMinorGridLineColor(QColor(0xec, 0xec, 0xec));
  axis->setGridLineColor(QColor(0xb8, 0xb8, 0xb8));
  return axis;
}

}  // namespace

QFont Face(int pixels, bool bold) {
  QFont font;
  // Families are tried in order, so the second supplies the glyphs that the first lacks.
  font.setFamilies({QString::fromLatin1(kSansFace), QString::fromLatin1(kMingFace)});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }

ChartPanel::ChartPanel(const std::vector<ChartLine>& lines, const PanelText& text,
                       std::size_t firstLook, bool bands, bool baseline) {
  // Runs before anything is allocated, so a ChartError from here leaves no chart behind.
  const Bounds b = BoundsOf(lines, baseline);
  chart_ = new QChart;
  chart_->setTitle(Text(text.title));
  chart_->setTitleFont(Face(22, true));
  // The scene's own grid lines lie behind the chart and show only because its background is not
  // painted.
  chart_->setBackgroundVisible(false);
  // Room on the left for the panel's own y labels.
  chart_->setMargins(QMargins(70, 4, 24, 4));
  chart_->legend()->setVisible(false);
  double xFrom, xTo, yFrom, yTo;
  Range(b.minX, b.maxX, true, xFrom, xTo);
  Range(b.minY, b.maxY, false, yFrom, yTo);
  xAxis_ = LogAxis(text.xTitle, xFrom, xTo, true);
  // The panel writes the y axis's title itself, beside its own labels.
  yAxis_ = LogAxis("", yFrom, yTo, false);
  yTitle_ = text.yTitle;
  // The chart takes over the axes here. This must come before any series is added, since
  // attachAxis needs both the axis and the series in the same chart.
  chart_->addAxis(xAxis_, Qt::AlignBottom);
  chart_->addAxis(yAxis_, Qt::AlignLeft);
  if (baseline) AddBaseline(xFrom, xTo);
  // Bands before lines, so that no band veils a line.
  if (bands) {
    for (std::size_t i = 0; i < lines.size(); ++i) AddLine(lines[i], firstLook + i, true);
  }
  // The same index as in the band pass, so a line and its band share a colour.
  for (std::size_t i = 0; i < lines.size(); ++i) AddLine(lines[i], firstLook + i, false);
}

// Stands for the first line divided by itself, hence look 0. It spans the whole x range, gets no
// legend entry, and serves as the anchor until a line replaces it.
void ChartPanel::AddBaseline(double xFrom, double xTo) {
  auto* line = new QLineSeries;
  line->append(xFrom, 1);
  line->append(xTo, 1);
  line->setPen(LinePen(Look(0)));
  chart_->addSeries(line);
  line->attachAxis(xAxis_);
  line->attachAxis(yAxis_);
  anchor_ = line;
}

// In a panel with bands this runs twice for a line, first for the band and then for the median.
// Only the median pass sets the anchor and notes a legend entry, so each line is listed once.
void ChartPanel::AddLine(const ChartLine& line, std::size_t look, bool band) {
  const LineLook& l = Look(look);
  QList<QAbstractSeries*> added;
  if (band) {
    // The band owns its edges; the chart owns the band.
    auto* area = new QAreaSeries;
    auto* upper = new QLineSeries(area);
    auto* lower = new QLineSeries(area);
    for (const ChartPoint& p : line.points) {
      upper->append(p.x, p.high);
      lower->append(p.x, p.low);
    }
    area->setUpperSeries(upper);
    area->setLowerSeries(lower);
    QColor fill = l.color;
    // Mostly transparent (44 of 255), so overlapping bands stay visible through each other; the
    // outline is stronger.
    fill.setAlpha(44);
    area->setBrush(fill);
    fill.setAlpha(110);
    area->setPen(QPen(fill, 1));
    added.push_back(area);
  } else {
    auto* median = new QLineSeries;
    auto* markers = new QScatterSeries;
    for (const ChartPoint& p : line.points) {
      median->append(p.x, p.value);
      markers->append(p.x, p.value);
    }
    median->setPen(LinePen(l));
    markers->setMarkerShape(l.marker);
    markers->setMarkerSize(l.markerSize);
    markers->setColor(l.color);
    markers->setBorderColor(Qt::white);
    // The markers come second so that they are drawn over their line.
    added = {median, markers};
    anchor_ = median;
    legend_.emplace_back(line.name, look);
  }
  for (QAbstractSeries* series : added) {
    chart_->addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis_);
  }
}

void ChartPanel::Decorate(QGraphicsScene& scene, bool legend) const {
  LabelYAxis(scene);
  if (legend) DrawLegend(scene);
}

void ChartPanel::LabelYAxis(QGraphicsScene& scene) const {
  // plotArea is in the chart's own coordinates, and a chart may sit lower in the scene, so it must
  // be mapped.
  const QRectF plot = chart_->mapRectToScene(chart_->plotArea());
  QGraphicsSimpleTextItem* title = scene.addSimpleText(Text(yTitle_), Face(19, true));
  const QRectF titleBox = title->boundingRect();
  // Turned about its origin, the text runs upwards from its position, so y is its lower end. In a
  // plot from 100 to 500, a title 120 wide starts at 360 and ends at 240. One longer than the plot
  // starts at the plot's bottom edge.
  title->setRotation(-90);
  title->setPos(chart_->mapRectToScene(chart_->rect()).left() + 8,
                plot.center().y() + std::min(titleBox.width(), plot.height()) / 2);
  const double x = xAxis_->min();
  const QFont font = Face(17);
  for (const double tick : LogTicks(yAxis_->min(), yAxis_->max())) {
    // Only y is used, so any x on the axis would do.
    const double y = chart_->mapToScene(chart_->mapToPosition(QPointF(x, tick), anchor_)).y();
    // A power of ten has the axis's own grid line; the steps between get
    // a lighter one.
    const double exponent = std::log10(tick);
    // log10 of 1000 is 3, a whole number; that of 200 is about 2.301. The tolerance absorbs
    // rounding in computed ticks.
    if (std::abs(exponent - std::round(exponent)) > 1e-9) {
      auto* grid =
          scene.addLine(plot.left(), y, plot.right(), y, QPen(QColor(0xd4, 0xd4, 0xd4), 1));
      grid->setZValue(-1);
    }
    QGraphicsSimpleTextItem* label = scene.addSimpleText(Text(TickText(tick)), font);
    const QRectF box = label->boundingRect();
    label->setPos(plot.left() - 8 - box.width(), y - box.height() / 2);
  }
}

void ChartPanel::DrawLegend(QGraphicsScene& scene) const {
  const QRectF plot = chart_->mapRectToScene(chart_->plotArea());
  const QFont font = Face(19);
  constexpr double kRow = 30;
  double width = 0;
  // A first pass finds the widest name, because the frame must be added before the texts that lie
  // on it.
  for (const auto& entry : legend_) {
    QGraphicsSimpleTextItem probe(Text(entry.first));
    probe.setFont(font);
    width = std::max(width, probe.boundingRect().width());
  }
  // In the top left corner of the plot, which the lines, rising with the
  // records, leave free.
  const QRectF box(plot.left() + 12, plot.top() + 10, kLegendMark + 34 + width,
                   kRow * legend_.size() + 10);
  scene.addRect(box, QPen(QColor(0xb8, 0xb8, 0xb8)), QColor(255, 255, 255, 235));
  for (std::size_t i = 0; i < legend_.size(); ++i) {
    const LineLook& look = Look(legend_[i].second);
    const double y = box.top() + 5 + kRow * i + kRow / 2;
    const double left = box.left() + 10;
    scene.addLine(left, y, left + kLegendMark, y, LinePen(look));
    const double m = look.markerSize * 0.8;
    QPainterPath marker;
    const QRectF at(left + kLegendMark / 2 - m / 2, y - m / 2, m, m);
    // A look with a marker shape not handled here would get an empty path, so a new shape needs
    // its own branch.
    if (look.marker == QScatterSeries::MarkerShapeCircle) marker.addEllipse(at);
    if (look.marker == QScatterSeries::MarkerShapeRectangle) marker.addRect(at);
    if (look.marker == QScatterSeries::MarkerShapeTriangle) {
      marker.addPolygon(
          QPolygonF({QPointF(at.center().x(), at.top()), at.bottomRight(), at.bottomLeft()}));
      marker.closeSubpath();
    }
    if (look.marker == QScatterSeries::MarkerShapeRotatedRectangle) {
      const QPointF c = at.center();
      marker.addPolygon(QPolygonF({QPointF(c.x(), at.top()), QPointF(at.right(), c.y()),
                                   QPointF(c.x(), at.bottom()), QPointF(at.left(), c.y())}));
      marker.closeSubpath();
    }
    scene.addPath(marker, QPen(Qt::white, 1), look.color);
    QGraphicsSimpleTextItem* name = scene.addSimpleText(Text(legend_[i].first), font);
    name->setPos(left + kLegendMark + 14, y - name->boundingRect().height() / 2);
  }
}

}  // namespace chart
