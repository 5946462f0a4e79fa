/*
 * Keeps at most one translator of its own installed in the application, held by a function-local
 * static, and replaces it on each call.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>

namespace ui {
namespace {

std::unique_ptr<QTranslator>& Installed() {
  static std::unique_ptr<QTranslator> installed;
  return installed;
}

}  // namespace

// The old translator goes before the new one loads, so a failed load returns false with neither
// installed.
bool InstallTranslation(const QLocale& locale, const QString& folder) {
  auto& installed = Installed();
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("cdstimer"), QStringLiteral("_"), folder)) {
    return false;
  }
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return true;
}

void InstallUserTranslation() {
  // A locale without a translation (C, English) keeps the source texts.
  InstallTranslation(QLocale(), QCoreApplication::applicationDirPath());
}

}  // namespace ui
