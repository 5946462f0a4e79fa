#pragma once
// The text interface of an accessible object whose text can only be read:
// no caret, no selection, one run of plain text. A subclass gives the text
// and where each character is drawn; the rest is the same for every such
// object (a grid cell, the status panel).

#include <QAccessible>
#include <QString>

namespace ui {

class ReadOnlyAccessibleText : public QAccessibleTextInterface {
 public:
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override { return static_cast<int>(ReadOnlyText().size()); }
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int, int) override {}
  // The one attribute is the language of the run around `offset`.
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 protected:
  // The whole text, as it is shown.
  virtual QString ReadOnlyText() const = 0;
};

}  // namespace ui
