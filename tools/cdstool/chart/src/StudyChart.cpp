#include "chart/StudyChart.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "signals/SignalCleanup.h"

namespace chart {

namespace {

// Told apart by hue and by pen, so that the lines stay apart in grey too;
// each is drawn thinner than the one before it, so a line that runs on
// top of an earlier one leaves the earlier one showing at its edges.
struct LineLook {
  QColor color;
  Qt::PenStyle style;
  double width;
  double markerSize;
};
const LineLook kLooks[] = {
    {QColor(0x1f, 0x5f, 0xbf), Qt::SolidLine, 6, 15},
    {QColor(0xd9, 0x5f, 0x0e), Qt::DashLine, 3, 9},
    {QColor(0x2c, 0x8c, 0x3c), Qt::DashDotLine, 3, 9},
    {QColor(0x80, 0x3c, 0xa0), Qt::DotLine, 3, 9},
};

// The sans face for Latin text, the program's Ming face for Chinese.
constexpr char kSansFace[] = "DejaVu Sans";
constexpr char kMingFace[] = "AR PL UMing TW";

QFont Face(int pixels, bool bold = false) {
  QFont font;
  font.setFamilies({QString::fromLatin1(kSansFace), QString::fromLatin1(kMingFace)});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }

// Qt's notes about the session it runs in (no runtime folder, no display
// settings) say nothing about the chart; what it reports as critical or
// fatal goes to standard error, where the tool's own messages go.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "cdstool: Qt: %s\n", message.toLocal8Bit().constData());
  }
}

// Qt makes a runtime folder under the temporary folder when the session
// names none, and leaves it there; the chart gets one of its own for the
// time it is drawn, removed afterwards, and by the tool's clean-up when a
// signal stops the drawing.
class ScopedRuntimeFolder {
 public:
  ScopedRuntimeFolder() {
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given && *given) return;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/cdstool-qt-XXXXXX";
    const cdstool::HeldSignals held;                 // never made and left unregistered
    if (mkdtemp(pattern.data()) == nullptr) return;  // Qt then falls back on its own
    path_ = pattern;
    cleanup_ = cdstool::SignalCleanup::Folder(path_);
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~ScopedRuntimeFolder() {
    if (path_.empty()) return;
    unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;  // a leftover must not mask the chart's result
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
  ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

 private:
  std::string path_;
  cdstool::SignalCleanup cleanup_;
};

// Charts need a widget application; none is ever shown, so it runs on the
// off-screen platform whatever the environment names.
class OffscreenApplication {
 public:
  OffscreenApplication() : previousHandler_(qInstallMessageHandler(QtMessages)) {
    if (QCoreApplication::instance() == nullptr)
      owned_ = std::make_unique<QApplication>(argc_, argv_);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
      qInstallMessageHandler(previousHandler_);
      throw ChartError("the chart needs a widget application");
    }
  }
  ~OffscreenApplication() {
    owned_.reset();
    qInstallMessageHandler(previousHandler_);
  }
  OffscreenApplication(const OffscreenApplication&) = delete;
  OffscreenApplication& operator=(const OffscreenApplication&) = delete;

 private:
  static inline char name_[] = "cdstool";
  static inline char platformOption_[] = "-platform";
  static inline char platform_[] = "offscreen";
  static inline char* argv_[] = {name_, platformOption_, platform_, nullptr};
  static inline int argc_ = 3;
  ScopedRuntimeFolder runtimeFolder_;
  QtMessageHandler previousHandler_;
  std::unique_ptr<QApplication> owned_;
};

// A range a little wider than [low, high], so that no point sits on the
// frame, and at least one decade wide, so that the axis has a labelled
// power of ten.
void Range(double low, double high, double& from, double& to) {
  from = low / 1.6;
  to = high * 1.6;
  const double decade = std::pow(10.0, std::ceil(std::log10(from)));
  if (to < decade * 1.2) to = decade * 1.2;
}

QLogValueAxis* LogAxis(const std::string& title, const char* labelFormat, double from, double to) {
  auto* axis = new QLogValueAxis;
  axis->setBase(10);
  axis->setRange(from, to);
  axis->setLabelFormat(QString::fromLatin1(labelFormat));
  axis->setMinorTickCount(8);
  axis->setTitleText(Text(title));
  axis->setTitleFont(Face(20, true));
  axis->setLabelsFont(Face(17));
  axis->setMinorGridLineColor(QColor(0xe4, 0xe4, 0xe4));
  axis->setGridLineColor(QColor(0xb8, 0xb8, 0xb8));
  return axis;
}

// Builds the chart; the scene owns it.
QChart* BuildChart(const ChartContent& content) {
  double minX = INFINITY, maxX = 0, minY = INFINITY, maxY = 0;
  for (const ChartLine& line : content.lines) {
    for (const ChartPoint& p : line.points) {
      if (!(p.x > 0 && p.low > 0 && p.low <= p.value && p.value <= p.high)) {
        throw ChartError("a point of \"" + line.name + "\" cannot be drawn on logarithmic axes");
      }
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.low);
      maxY = std::max(maxY, p.high);
    }
  }
  if (maxX == 0) throw ChartError("the chart has no points");

  auto* chart = new QChart;
  chart->setTitle(Text(content.title));
  chart->setTitleFont(Face(24, true));
  chart->setBackgroundBrush(Qt::white);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(16, 8, 24, 8));
  double xFrom, xTo, yFrom, yTo;
  Range(minX, maxX, xFrom, xTo);
  Range(minY, maxY, yFrom, yTo);
  QLogValueAxis* xAxis = LogAxis(content.xTitle, "%.0f", xFrom, xTo);
  QLogValueAxis* yAxis = LogAxis(content.yTitle, "%g", yFrom, yTo);
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);

  // Every band first, then every line, so no band veils a line.
  std::vector<QLineSeries*> medians;
  std::size_t index = 0;
  for (const ChartLine& line : content.lines) {
    const LineLook& look = kLooks[index++ % std::size(kLooks)];
    // The band owns its edges; the chart owns the band and the line.
    auto* band = new QAreaSeries;
    auto* upper = new QLineSeries(band);
    auto* lower = new QLineSeries(band);
    auto* median = new QLineSeries;
    for (const ChartPoint& p : line.points) {
      upper->append(p.x, p.high);
      lower->append(p.x, p.low);
      median->append(p.x, p.value);
    }
    band->setUpperSeries(upper);
    band->setLowerSeries(lower);
    QColor fill = look.color;
    fill.setAlpha(48);
    band->setBrush(fill);
    QColor edge = look.color;
    edge.setAlpha(110);
    band->setPen(QPen(edge, 1));
    chart->addSeries(band);
    band->attachAxis(xAxis);
    band->attachAxis(yAxis);
    // The legend names the lines; a band is its line's.
    for (QLegendMarker* marker : chart->legend()->markers(band)) marker->setVisible(false);

    median->setName(Text(line.name));
    QPen pen(look.color, look.width, look.style);
    pen.setCapStyle(Qt::RoundCap);
    median->setPen(pen);
    median->setPointsVisible(true);
    median->setMarkerSize(look.markerSize);
    medians.push_back(median);
  }
  for (QLineSeries* median : medians) {
    chart->addSeries(median);
    median->attachAxis(xAxis);
    median->attachAxis(yAxis);
  }
  QLegend* legend = chart->legend();
  legend->setAlignment(Qt::AlignTop);
  legend->setFont(Face(21));
  legend->setMarkerShape(QLegend::MarkerShapeFromSeries);
  return chart;
}

std::string Bytes(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The generator gives the drawing's size in millimetres, which readers turn
// back into pixels at resolutions of their own; the size in pixels is what
// the chart is drawn for.
void SetSvgSizeInPixels(std::string& svg) {
  const std::size_t tag = svg.find("<svg");
  if (tag == std::string::npos || svg.find('>', tag) == std::string::npos) {
    throw ChartError("the SVG drawing has no svg element");
  }
  const auto set = [&](const std::string& attribute, int pixels) {
    const std::size_t tagEnd = svg.find('>', tag);
    const std::size_t at = svg.find(" " + attribute + "=\"", tag);
    if (at == std::string::npos || at > tagEnd) return;
    const std::size_t start = at + attribute.size() + 3;
    const std::size_t end = svg.find('"', start);
    svg.replace(start, end - start, std::to_string(pixels));
  };
  set("width", kChartWidth);
  set("height", kChartHeight);
}

// The generator names only a font's first family; a viewer is given the
// Ming face too, for the Chinese names.
void NameEveryFamily(std::string& svg) {
  const std::string first = std::string("font-family=\"") + kSansFace + "\"";
  const std::string every =
      std::string("font-family=\"'") + kSansFace + "', '" + kMingFace + "', sans-serif\"";
  for (std::size_t at = svg.find(first); at != std::string::npos;
       at = svg.find(first, at + every.size())) {
    svg.replace(at, first.size(), every);
  }
}

}  // namespace

bool ChartFormatOf(const std::string& path, ChartFormat& format) {
  if (core::HasExtension(path, ".png")) {
    format = ChartFormat::kPng;
    return true;
  }
  if (core::HasExtension(path, ".svg")) {
    format = ChartFormat::kSvg;
    return true;
  }
  return false;
}

std::string DrawChart(const ChartContent& content, ChartFormat format) {
  OffscreenApplication application;
  QGraphicsScene scene;
  QChart* chart = BuildChart(content);
  scene.addItem(chart);
  const QRectF area(0, 0, kChartWidth, kChartHeight);
  chart->setGeometry(area);
  scene.setSceneRect(area);
  // The layout settles through posted events.
  QCoreApplication::processEvents();

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (format == ChartFormat::kPng) {
    QImage image(kChartWidth, kChartHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, area, area);
    painter.end();
    if (!image.save(&buffer, "PNG")) throw ChartError("the PNG image cannot be encoded");
  } else {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(kChartWidth, kChartHeight));
    generator.setViewBox(QRect(0, 0, kChartWidth, kChartHeight));
    generator.setResolution(96);
    generator.setTitle(Text(content.title));
    QPainter painter;
    if (!painter.begin(&generator)) throw ChartError("the SVG drawing cannot be started");
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, area);
    painter.end();
    std::string svg = Bytes(bytes);
    SetSvgSizeInPixels(svg);
    NameEveryFamily(svg);
    return svg;
  }
  return Bytes(bytes);
}

}  // namespace chart
