#include "TextLanguage.h"

#include <QLocale>
#include <algorithm>

namespace ui {
namespace {

bool IsChinese(QChar c) {
  const char16_t u = c.unicode();
  // Han characters, and the full-width punctuation written with them.
  return c.script() == QChar::Script_Han || (u >= 0x3000 && u <= 0x303f) ||
         (u >= 0xff00 && u <= 0xffef);
}

QString UserLanguage() {
  const QLocale locale;
  // The C locale's texts are English.
  if (locale.language() == QLocale::C) return QStringLiteral("en");
  return locale.bcp47Name();
}

}  // namespace

QString LanguageAttributes(const QString& text, int offset, int* startOffset, int* endOffset) {
  const QString user = UserLanguage();
  const QString chinese = QString::fromLatin1(kChineseTextLanguage);
  // In a Chinese locale all of it is Chinese, digits and signs included.
  const bool allChinese = user.startsWith(QStringLiteral("zh"));
  auto tagOf = [&](int i) { return allChinese || IsChinese(text.at(i)) ? chinese : user; };
  const int size = static_cast<int>(text.size());
  if (size == 0) {
    *startOffset = *endOffset = 0;
    return QStringLiteral("language:%1;").arg(allChinese ? chinese : user);
  }
  offset = std::clamp(offset, 0, size - 1);
  const QString tag = tagOf(offset);
  int start = offset;
  while (start > 0 && tagOf(start - 1) == tag) --start;
  int end = offset + 1;
  while (end < size && tagOf(end) == tag) ++end;
  *startOffset = start;
  *endOffset = end;
  return QStringLiteral("language:%1;").arg(tag);
}

}  // namespace ui
