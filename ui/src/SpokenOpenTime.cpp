#include "SpokenOpenTime.h"

#include "SpokenTexts.h"

namespace ui {

QString SpokenOpenTime(const QString& seconds) {
  const QString source = QString::fromLatin1(spoken::kDigits);
  const QString spokenDigits = Spoken(spoken::kDigits);
  QString figure = seconds;
  // A translation that does not give one character for each is not used.
  if (spokenDigits != source && spokenDigits.size() == source.size()) {
    for (QChar& c : figure) {
      const qsizetype at = source.indexOf(c);
      if (at >= 0) c = spokenDigits.at(at);
    }
  }
  return Spoken(spoken::kOpenTime).arg(figure);
}

}  // namespace ui
