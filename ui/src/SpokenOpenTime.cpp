#include "SpokenOpenTime.h"

#include <QStringList>

#include "SpokenTexts.h"

namespace ui {

QString SpokenOpenTime(const QString& seconds) {
  const qsizetype point = seconds.indexOf(QLatin1Char('.'));
  if (point < 0) return Spoken(spoken::kOpenTime).arg(seconds);
  // The whole seconds stay a number; the point becomes a word and the
  // digits after it are said one by one ("0 point 0 1 2"): every voice,
  // the Mandarin ones included, reads a lone digit in its own language.
  QStringList words{seconds.left(point), Spoken(spoken::kDecimalPoint)};
  for (const QChar c : seconds.mid(point + 1)) words << QString(c);
  return Spoken(spoken::kOpenTime).arg(words.join(QLatin1Char(' ')));
}

}  // namespace ui
