/*
 * Presents the in-place editor to screen readers as editable text that sits inside the table cell
 * being edited. Queries are answered from the live editor and its grid at each call, with no copy
 * kept of the text, caret or selection. The parent comes from the grid's accessible table and the
 * name from the edited column, while offsets are positions in the editor's text.
 */
#include "grid/EditorAccessible.h"

#include <QFontMetrics>
#include <algorithm>

#include "grid/GridAccessible.h"
#include "grid/GridText.h"
#include "grid/GridView.h"
#include "grid/InplaceEditor.h"

namespace ui::grid {

EditorAccessible::EditorAccessible(InplaceEditor& editor)
    : QAccessibleWidget(&editor, QAccessible::EditableText) {}

// The cast holds because the constructor takes an InplaceEditor and hands that same object to the
// base class as its widget.
InplaceEditor& EditorAccessible::Editor() const { return *static_cast<InplaceEditor*>(widget()); }

QAccessibleInterface* EditorAccessible::parent() const {
  GridView& grid = Editor().Grid();
  auto* table = dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(&grid));
  if (table == nullptr) return QAccessibleWidget::parent();
  // With no editor shown there is no edited cell, so the table itself stands in; it does so too
  // when Cell refuses the coordinates.
  if (!grid.EditorShown()) return table;
  QAccessibleInterface* cell = table->Cell(grid.CurrentRow(), grid.EditorColumn());
  return cell != nullptr ? cell : table;
}

QString EditorAccessible::text(QAccessible::Text type) const {
  switch (type) {
    case QAccessible::Name: {
      // The column's caption, as the cell's header says.
      const GridView& grid = Editor().Grid();
      const int column = grid.EditorColumn();
      if (column < 0 || column >= grid.Columns().Count()) return {};
      return ToQString(grid.Columns().At(column).caption);
    }
    case QAccessible::Value:
      return Editor().text();
    default:
      return QAccessibleWidget::text(type);
  }
}

QAccessible::State EditorAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = true;
  state.selectableText = true;
  return state;
}

void* EditorAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) {
    // While hidden, or being filled and shown for an edit, the editor's
    // text changes are not news: a reader reads the text with the focus
    // (else F2 says the value twice).
    const bool quiet = !Editor().isVisible() || Editor().Grid().FillingEditor();
    return quiet ? nullptr : static_cast<QAccessibleTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  // A line edit has one selection at most, so index 0 is the only valid one; otherwise both
  // offsets stay 0.
  if (selectionIndex != 0 || !Editor().hasSelectedText()) return;
  *startOffset = Editor().selectionStart();
  *endOffset = Editor().selectionEnd();
}

int EditorAccessible::selectionCount() const { return Editor().hasSelectedText() ? 1 : 0; }

void EditorAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) Editor().deselect();
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  // The editor wants a start and a length, not two offsets: 2 and 5 become start 2, length 3.
  Editor().setSelection(startOffset, endOffset - startOffset);
}

int EditorAccessible::cursorPosition() const { return Editor().cursorPosition(); }

void EditorAccessible::setCursorPosition(int position) { Editor().setCursorPosition(position); }

QString EditorAccessible::text(int startOffset, int endOffset) const {
  const QString all = Editor().text();
  startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
  // The end is clamped against the already clamped start, so a reversed range gives an empty
  // string. With five characters, 3 to 9 becomes 3 to 5 and returns the last two.
  endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
  return all.mid(startOffset, endOffset - startOffset);
}

int EditorAccessible::characterCount() const { return static_cast<int>(Editor().text().size()); }

QRect EditorAccessible::characterRect(int offset) const {
  const InplaceEditor& editor = Editor();
  const QString all = editor.text();
  if (offset < 0 || offset >= all.size()) return {};
  // Measured from the caret, whose place already accounts for alignment
  // and horizontal scrolling.
  const QFontMetrics metrics(editor.font());
  const QRect caret = editor.CaretRect();
  const int caretX = caret.center().x();
  // With the caret at x 50 before character 3 and characters 8 pixels wide, offset 1 lies at 50 +
  // 8 - 24 = 34.
  const int x = caretX + metrics.horizontalAdvance(all.left(offset)) -
                metrics.horizontalAdvance(all.left(editor.cursorPosition()));
  const QRect local(x, caret.top(), metrics.horizontalAdvance(all.at(offset)), caret.height());
  return QRect(editor.mapToGlobal(local.topLeft()), local.size());
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = Editor().mapFromGlobal(point);
  if (!Editor().rect().contains(local)) return -1;
  return Editor().cursorPositionAt(local);
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex) {
  // Moving the caret makes the line edit scroll to it. The start comes last so that it is the end
  // left in view when both do not fit.
  Editor().setCursorPosition(endIndex);
  Editor().setCursorPosition(startIndex);
}

QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // One run of plain text.
  (void)offset;
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

}  // namespace ui::grid
