/*
 * Answers text, hit-test and attribute queries afresh from the subclass's string and character
 * rectangles.
 */
#include "ReadOnlyAccessibleText.h"

#include <QRect>
#include <algorithm>

#include "TextLanguage.h"

namespace ui {

QString ReadOnlyAccessibleText::attributes(int offset, int* startOffset, int* endOffset) const {
  return LanguageAttributes(ReadOnlyText(), offset, startOffset, endOffset);
}

QString ReadOnlyAccessibleText::text(int startOffset, int endOffset) const {
  const QString all = ReadOnlyText();
  startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
  // Clamped from the adjusted start, so a reversed range comes out empty: (4, 2) on five
  // characters becomes (4, 4).
  endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
  return all.mid(startOffset, endOffset - startOffset);
}

int ReadOnlyAccessibleText::offsetAtPoint(const QPoint& point) const {
  const int count = characterCount();
  for (int i = 0; i < count; ++i) {
    // Where rectangles overlap, the lowest offset wins.
    if (characterRect(i).contains(point)) return i;
  }
  return -1;
}

}  // namespace ui
