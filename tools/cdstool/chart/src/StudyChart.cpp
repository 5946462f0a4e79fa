#include "chart/StudyChart.h"

#include <QApplication>
#include <QBuffer>
#include <QGraphicsScene>
#include <QImage>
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

#include "ChartPanel.h"
#include "chart/ChartScale.h"
#include "core/Paths.h"
#include "signals/SignalCleanup.h"

namespace chart {

namespace {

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

// The main panel's share of the drawing's height; the ratio panel has the
// rest.
constexpr int kMainHeight = 700;

std::string RatioTitle(const ChartContent& content) {
  const ChartLine& first = content.lines.front();
  return "Medians over " + (first.shortName.empty() ? first.name : first.shortName) +
         "'s (the colours and marks above)";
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

std::string RenderPng(QGraphicsScene& scene) {
  const QRectF area(0, 0, kChartWidth, kChartHeight);
  QImage image(kChartWidth, kChartHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  scene.render(&painter, area, area);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw ChartError("the PNG image cannot be encoded");
  return Bytes(bytes);
}

std::string RenderSvg(QGraphicsScene& scene, const std::string& title) {
  const QRectF area(0, 0, kChartWidth, kChartHeight);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(kChartWidth, kChartHeight));
  generator.setViewBox(QRect(0, 0, kChartWidth, kChartHeight));
  generator.setResolution(96);
  generator.setTitle(Text(title));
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
  const QRectF area(0, 0, kChartWidth, kChartHeight);
  scene.setSceneRect(area);
  scene.addRect(area, Qt::NoPen, Qt::white)->setZValue(-2);
  const ChartPanel main(content.lines, {content.title, content.xTitle, content.yTitle}, 0,
                        /*bands=*/true, /*baseline=*/false);
  scene.addItem(main.chart());
  main.chart()->setGeometry(QRectF(0, 0, kChartWidth, kMainHeight));
  const std::vector<ChartLine> ratios = RatioLines(content.lines);
  std::unique_ptr<ChartPanel> ratio;
  if (!ratios.empty()) {
    // In the looks of the lines they divide, the second line's onwards.
    ratio = std::make_unique<ChartPanel>(ratios,
                                         PanelText{RatioTitle(content), "", content.ratioTitle}, 1,
                                         /*bands=*/false, /*baseline=*/true);
    scene.addItem(ratio->chart());
    ratio->chart()->setGeometry(QRectF(0, kMainHeight, kChartWidth, kChartHeight - kMainHeight));
  }
  // The layout settles through posted events.
  QCoreApplication::processEvents();
  main.Decorate(scene, /*legend=*/true);
  if (ratio) ratio->Decorate(scene, /*legend=*/false);
  return format == ChartFormat::kPng ? RenderPng(scene) : RenderSvg(scene, content.title);
}

}  // namespace chart
