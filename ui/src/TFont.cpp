#include "ui/TFont.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <mutex>

#include "core/String.h"

namespace ui {
namespace {

// Where the system lacks the Ming face the layout names, the metric-
// compatible Ming face Debian ships takes its place (its "0" is as high);
// without that, the system's own choice stands.
void InstallMingSubstitutes() {
  static std::once_flag once;
  std::call_once(once, [] {
    const QString ming = QString::fromUtf8("\xe6\x96\xb0\xe7\xb4\xb0\xe6\x98\x8e\xe9\xab\x94");
    QFont::insertSubstitution(ming, QStringLiteral("AR PL UMing TW"));
  });
}

double ScreenPixelsPerInch() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* screen = app->primaryScreen()) return screen->logicalDotsPerInchY();
  }
  return 96.0;
}

}  // namespace

QFont TFont::ToQFont() const {
  InstallMingSubstitutes();
  QFont font;
  if (!Name.empty()) font.setFamily(QString::fromUtf8(core::ToUtf8(Name)));
  // Heights are given for a screen of 96 pixels per inch.
  const int height = Height < 0 ? -Height : Height;
  const int pixels = static_cast<int>(std::lround(height * ScreenPixelsPerInch() / 96.0));
  font.setPixelSize(pixels > 0 ? pixels : 1);
  font.setBold(Bold);
  font.setItalic(Italic);
  font.setUnderline(Underline);
  font.setStrikeOut(StrikeOut);
  return font;
}

}  // namespace ui
