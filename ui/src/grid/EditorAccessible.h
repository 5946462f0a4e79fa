#pragma once
// The in-place editor for screen readers: editable text (its text, caret
// and selection) inside the table cell it edits, so that a reader that
// follows the focus into the editor knows the row and column it is in.

#include <QAccessibleWidget>

namespace ui::grid {

class InplaceEditor;

class EditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit EditorAccessible(InplaceEditor& editor);

  // QAccessibleInterface
  QAccessibleInterface* parent() const override;  // the edited cell, else the table
  QString text(QAccessible::Text type) const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  InplaceEditor& Editor() const;
};

}  // namespace ui::grid
