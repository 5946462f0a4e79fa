#include "grid/GridAccessibleCell.h"

#include "grid/GridAccessible.h"
#include "grid/GridText.h"
#include "grid/GridView.h"
#include "grid/GuardedResult.h"

namespace ui::grid {

GridAccessibleCell::GridAccessibleCell(GridView& view, int row, int column)
    : view_(&view), row_(row), column_(column) {}

bool GridAccessibleCell::isValid() const {
  return view_ != nullptr && column_ >= 0 && column_ < view_->Columns().Count() && row_ >= -1 &&
         row_ < view_->RowCount();
}

QAccessibleInterface* GridAccessibleCell::Editor() const {
  if (!isValid() || row_ < 0) return nullptr;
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
  QAccessibleInterface* editor = Editor();
  return editor != nullptr && editor == child ? 0 : -1;
}

QWindow* GridAccessibleCell::window() const {
  return view_ ? view_->window()->windowHandle() : nullptr;
}

QString GridAccessibleCell::text(QAccessible::Text type) const {
  return GuardedResult(QString(), [this, type] {
    if (!isValid() || (type != QAccessible::Name && type != QAccessible::Value)) return QString();
    if (row_ < 0) return ToQString(view_->Columns().At(column_).caption);
    return ToQString(view_->CellText(row_, column_));
  });
}

QRect GridAccessibleCell::rect() const {
  if (!isValid()) return {};
  const QRect local = row_ < 0 ? view_->TitleRect(column_) : view_->CellRect(row_, column_);
  QWidget* viewport = view_->viewport();
  return QRect(viewport->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role GridAccessibleCell::role() const {
  return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State GridAccessibleCell::state() const {
  QAccessible::State state;
  if (!isValid()) {
    state.invalid = true;
    return state;
  }
  const QRect visible = view_->viewport()->rect();
  const QRect cell = row_ < 0 ? view_->TitleRect(column_) : view_->CellRect(row_, column_);
  state.invisible = !visible.intersects(cell);
  state.offscreen = state.invisible;
  if (row_ >= 0) {
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    state.focused = state.selected && view_->hasFocus();
  }
  return state;
}

void* GridAccessibleCell::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableCellInterface) {
    return static_cast<QAccessibleTableCellInterface*>(this);
  }
  return nullptr;
}

bool GridAccessibleCell::isSelected() const {
  return isValid() && row_ >= 0 && row_ == view_->CurrentRow() && column_ == view_->CurrentColumn();
}

QList<QAccessibleInterface*> GridAccessibleCell::columnHeaderCells() const {
  if (!isValid() || row_ < 0) return {};
  auto* grid = dynamic_cast<GridAccessible*>(table());
  if (grid == nullptr) return {};
  return {grid->Cell(-1, column_)};
}

QAccessibleInterface* GridAccessibleCell::table() const {
  return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

}  // namespace ui::grid
