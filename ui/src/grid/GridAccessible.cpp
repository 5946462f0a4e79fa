#include "grid/GridAccessible.h"

#include "grid/GridAccessibleCell.h"
#include "grid/GridText.h"
#include "grid/GridView.h"

namespace ui::grid {

namespace {

QAccessibleInterface* GridFactory(const QString& /*className*/, QObject* object) {
  if (auto* view = qobject_cast<GridView*>(object)) return new GridAccessible(*view);
  return nullptr;
}

}  // namespace

void InstallGridAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(GridFactory);
    return true;
  }();
  (void)installed;
}

void NotifyGridReset(GridView& view) {
  if (view.accessible_ != nullptr) view.accessible_->Reset();
  if (!QAccessible::isActive()) return;
  QAccessibleTableModelChangeEvent event(&view, QAccessibleTableModelChangeEvent::ModelReset);
  QAccessible::updateAccessibility(&event);
}

void NotifyCurrentCell(GridView& view) {
  if (!QAccessible::isActive() || !view.hasFocus()) return;
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
  QAccessibleInterface* cell = table ? table->focusChild() : nullptr;
  if (cell == nullptr) return;
  QAccessibleEvent event(cell, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

GridAccessible::GridAccessible(GridView& view) : QAccessibleWidget(&view, QAccessible::Table) {
  view.accessible_ = this;
}

GridAccessible::~GridAccessible() {
  Reset();
  if (auto* view = qobject_cast<GridView*>(object())) {
    if (view->accessible_ == this) view->accessible_ = nullptr;
  }
}

GridView& GridAccessible::View() const { return *static_cast<GridView*>(widget()); }

void GridAccessible::Reset() {
  for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
  cells_.clear();
}

QAccessibleInterface* GridAccessible::Cell(int row, int column) const {
  if (column < 0 || column >= columnCount() || row < -1 || row >= rowCount()) return nullptr;
  const QPair<int, int> key(row, column);
  auto found = cells_.constFind(key);
  if (found != cells_.constEnd()) return QAccessible::accessibleInterface(*found);
  auto* cell = new GridAccessibleCell(View(), row, column);
  cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
  return cell;
}

void* GridAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

// Children: the title cells first, then the data cells row by row.
int GridAccessible::childCount() const { return (rowCount() + 1) * columnCount(); }

QAccessibleInterface* GridAccessible::child(int index) const {
  const int columns = columnCount();
  if (index < 0 || columns == 0) return nullptr;
  return Cell(index / columns - 1, index % columns);
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* cell = dynamic_cast<const GridAccessibleCell*>(child);
  if (cell == nullptr || !cell->isValid()) return -1;
  return (cell->rowIndex() + 1) * columnCount() + cell->columnIndex();
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const {
  GridView& view = View();
  const QPoint local = view.viewport()->mapFromGlobal(QPoint(x, y));
  const int column = view.ColumnAtX(local.x());
  if (column < 0) return nullptr;
  if (local.y() < view.TitleHeight()) return Cell(-1, column);
  const int row = view.RowAtY(local.y());
  return row < 0 ? nullptr : Cell(row, column);
}

QAccessibleInterface* GridAccessible::focusChild() const {
  const GridView& view = View();
  return Cell(view.CurrentRow(), view.CurrentColumn());
}

QAccessibleInterface* GridAccessible::cellAt(int row, int column) const {
  return row < 0 ? nullptr : Cell(row, column);
}

int GridAccessible::selectedCellCount() const { return focusChild() ? 1 : 0; }

QList<QAccessibleInterface*> GridAccessible::selectedCells() const {
  QAccessibleInterface* current = focusChild();
  if (current == nullptr) return {};
  return {current};
}

QString GridAccessible::columnDescription(int column) const {
  if (column < 0 || column >= columnCount()) return {};
  return ToQString(View().Columns().At(column).caption);
}

QString GridAccessible::rowDescription(int /*row*/) const { return {}; }

int GridAccessible::selectedColumnCount() const { return 0; }
int GridAccessible::selectedRowCount() const { return 0; }
QList<int> GridAccessible::selectedColumns() const { return {}; }
QList<int> GridAccessible::selectedRows() const { return {}; }
bool GridAccessible::isColumnSelected(int) const { return false; }
bool GridAccessible::isRowSelected(int) const { return false; }

int GridAccessible::columnCount() const { return View().Columns().Count(); }
int GridAccessible::rowCount() const { return View().RowCount(); }

}  // namespace ui::grid
