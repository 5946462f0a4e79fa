/*
 * Answers a screen reader's questions about one grid cell, which may be a data cell, a column
 * title or a row header. The object holds a guarded pointer to the grid and two coordinates, so
 * text, geometry and state are worked out afresh at each call. Validity is tested before the
 * coordinates are used to index columns or rows, since the grid may have changed since the cell
 * was made. The table interface supplies the headers and the editor child, and the cell's
 * description draws on the news flags that the grid sets when focus moves.
 */
#include "grid/GridAccessibleCell.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

#include "SpokenTexts.h"
#include "grid/GridAccessible.h"
#include "grid/GridText.h"
#include "grid/GridView.h"
#include "grid/GuardedResult.h"

namespace ui::grid {

GridAccessibleCell::GridAccessibleCell(GridView& view, int row, int column)
    : view_(&view), row_(row), column_(column) {}

bool GridAccessibleCell::isValid() const {
  // QPointer turns null when the grid is destroyed, so a cell that outlives its grid becomes
  // invalid instead of dangling.
  if (view_ == nullptr || row_ < -1 || row_ >= view_->RowCount()) return false;
  if (column_ == -1) return row_ >= 0;  // a row header; the title row has none
  return column_ >= 0 && column_ < view_->Columns().Count();
}

QAccessibleInterface* GridAccessibleCell::Editor() const {
  if (!isValid() || IsTitle() || IsRowHeader()) return nullptr;
  // The table returns the editor only when it is shown over exactly this row and column, so other
  // cells report no child.
  auto* grid = dynamic_cast<GridAccessible*>(table());
  return grid != nullptr ? grid->EditorAt(row_, column_) : nullptr;
}

QAccessibleInterface* GridAccessibleCell::childAt(int x, int y) const {
  QAccessibleInterface* editor = Editor();
  return editor != nullptr && editor->rect().contains(x, y) ? editor : nullptr;
}

QAccessibleInterface* GridAccessibleCell::child(int index) const {
  return index == 0 ? Editor() : nullptr;
}

int GridAccessibleCell::childCount() const { return Editor() != nullptr ? 1 : 0; }

int GridAccessibleCell::indexOfChild(const QAccessibleInterface* child) const {
  // The child functions agree because they all go through Editor: index 0 exists only while the
  // editor is over this cell.
  QAccessibleInterface* editor = Editor();
  return editor != nullptr && editor == child ? 0 : -1;
}

QWindow* GridAccessibleCell::window() const {
  return view_ ? view_->window()->windowHandle() : nullptr;
}

QString GridAccessibleCell::Shown() const {
  return GuardedResult(QString(), [this] {
    if (!isValid()) return QString();
    if (IsTitle()) return ToQString(view_->Columns().At(column_).caption);
    // Rows count from 0 inside the grid but from 1 for the reader, so row 0 is spoken as "1".
    if (IsRowHeader()) return QString::number(row_ + 1);
    return ToQString(view_->CellText(row_, column_));
  });
}

QString GridAccessibleCell::text(QAccessible::Text type) const {
  switch (type) {
    case QAccessible::Name:
    case QAccessible::Value:
      return Shown();
    case QAccessible::Description:
      return GuardedResult(QString(), [this] { return Description(); });
    default:
      return {};
  }
}

QString GridAccessibleCell::Description() const {
  // isSelected rules out titles and row headers, so column_ is a real column index in the lookups
  // below.
  if (!isValid() || !isSelected()) return {};
  // The current cell says which row it is in when the row has just changed,
  // and carries the table's hint when the focus has just entered the table.
  QStringList parts;
  if (view_->PlaceIsNews()) {
    parts << Spoken(spoken::kColumnName).arg(ToQString(view_->Columns().At(column_).caption));
  }
  if (view_->RowIsNews()) {
    parts << Spoken(spoken::kRowNumber).arg(row_ + 1);
    // A reader reads the new row's cells on screen only: when the first
    // column, the record's key, is scrolled out of sight, the cell says it.
    if (column_ > 0 && !view_->viewport()->rect().intersects(view_->CellRect(row_, 0))) {
      parts << QStringLiteral("%1 %2").arg(ToQString(view_->Columns().At(0).caption),
                                           ToQString(view_->CellText(row_, 0)));
    }
  }
  if (view_->HintPending()) {
    // The hint is the table's own description, which follows the grid's present state, so it is
    // asked for here and not stored.
    if (QAccessibleInterface* grid = table()) parts << grid->text(QAccessible::Description);
  }
  return parts.join(QStringLiteral(", "));
}

// Does not check validity itself: rect and state both call isValid first, and a new caller must do
// the same.
QRect GridAccessibleCell::LocalRect() const {
  if (IsTitle()) return view_->TitleRect(column_);
  if (IsRowHeader()) return view_->IndicatorRect(row_);
  return view_->CellRect(row_, column_);
}

QRect GridAccessibleCell::rect() const {
  if (!isValid()) return {};
  const QRect local = LocalRect();
  QWidget* viewport = view_->viewport();
  return QRect(viewport->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role GridAccessibleCell::role() const {
  if (IsTitle()) return QAccessible::ColumnHeader;
  if (IsRowHeader()) return QAccessible::RowHeader;
  return QAccessible::Cell;
}

QAccessible::State GridAccessibleCell::state() const {
  QAccessible::State state;
  if (!isValid()) {
    state.invalid = true;
    return state;
  }
  // A cell that is partly scrolled out still intersects the viewport and so counts as visible.
  state.invisible = !view_->viewport()->rect().intersects(LocalRect());
  state.offscreen = state.invisible;
  state.readOnly = true;
  if (!IsTitle() && !IsRowHeader()) {
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    // Selection follows the current cell alone, while focus also needs the grid to hold the
    // keyboard focus.
    state.focused = state.selected && view_->hasFocus();
  }
  return state;
}

void* GridAccessibleCell::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableCellInterface) {
    // Each base class has its own address within the object, so the cast must name the interface
    // before the pointer becomes void*.
    return static_cast<QAccessibleTableCellInterface*>(this);
  }
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return nullptr;
}

bool GridAccessibleCell::isSelected() const {
  return isValid() && !IsTitle() && !IsRowHeader() && row_ == view_->CurrentRow() &&
         column_ == view_->CurrentColumn();
}

QList<QAccessibleInterface*> GridAccessibleCell::columnHeaderCells() const {
  if (!isValid() || IsTitle() || IsRowHeader()) return {};
  auto* grid = dynamic_cast<GridAccessible*>(table());
  if (grid == nullptr) return {};
  // Row -1 addresses the title row, so this is the title above the cell; rowHeaderCells uses
  // column -1 in the same way.
  return {grid->Cell(-1, column_)};
}

QList<QAccessibleInterface*> GridAccessibleCell::rowHeaderCells() const {
  if (!isValid() || IsTitle() || IsRowHeader()) return {};
  auto* grid = dynamic_cast<GridAccessible*>(table());
  if (grid == nullptr) return {};
  return {grid->Cell(row_, -1)};
}

QAccessibleInterface* GridAccessibleCell::table() const {
  return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QRect GridAccessibleCell::characterRect(int offset) const {
  const QString all = Shown();
  if (!isValid() || offset < 0 || offset >= all.size()) return {};
  // The text starts at the cell's padding: right-aligned columns end there.
  const QFontMetrics metrics(IsTitle() ? view_->TitleFont() : view_->font());
  const QRect cell = rect();
  const int pad = GridColumns::kCellPadding / 2;
  const bool right = !IsTitle() && !IsRowHeader() &&
                     view_->Columns().At(column_).alignment == data::TAlignment::taRightJustify;
  // For a cell with left edge 100 and width 80, right() is 179 and the pad is 2. A text 30 pixels
  // wide starts at 179 - 2 - 30 = 147 when right-aligned, and at 102 otherwise.
  const int start = right ? cell.right() - pad - metrics.horizontalAdvance(all) : cell.left() + pad;
  const int x = start + metrics.horizontalAdvance(all.left(offset));
  // The cell's rectangle is already in screen coordinates, so the result needs no further mapping;
  // the font's height is centred vertically in the cell.
  return QRect(x, cell.center().y() - metrics.height() / 2,
               metrics.horizontalAdvance(all.at(offset)), metrics.height());
}

}  // namespace ui::grid
