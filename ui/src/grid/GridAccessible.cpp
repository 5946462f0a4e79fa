#include "grid/GridAccessible.h"

#include <climits>

#include "grid/EditorAccessible.h"
#include "grid/GridAccessibleCell.h"
#include "grid/GridText.h"
#include "grid/GridView.h"
#include "grid/InplaceEditor.h"

namespace ui::grid {

namespace {

// What a screen reader says of the grid; the description tells how to leave it.
constexpr const char* kTableName = "Records";
constexpr const char* kTableDescription =
    "Tab and Shift+Tab move between cells; Ctrl+Tab leaves the table, Ctrl+Shift+Tab goes back.";

QAccessibleInterface* GridFactory(const QString& /*className*/, QObject* object) {
  if (auto* view = qobject_cast<GridView*>(object)) return new GridAccessible(*view);
  // The editor declares no meta-object of its own: it is asked for as a line edit.
  if (auto* editor = dynamic_cast<InplaceEditor*>(object)) return new EditorAccessible(*editor);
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

void RenewEditorAccessible(GridView& view) {
  if (!QAccessible::isActive()) return;
  if (QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(view.editor_)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(editor));
  }
}

void NotifyCurrentCell(GridView& view) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* focused = nullptr;
  if (view.editor_->hasFocus()) {
    // The editor moved to another cell with the record or the column.
    focused = QAccessible::queryAccessibleInterface(view.editor_);
  } else if (view.hasFocus()) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    focused = table ? table->focusChild() : nullptr;
  }
  if (focused == nullptr) return;
  QAccessibleEvent event(focused, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

int GridView::AccessibleCellsMade() const {
  return accessible_ != nullptr ? accessible_->CellsMade() : 0;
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

QString GridAccessible::text(QAccessible::Text type) const {
  switch (type) {
    case QAccessible::Name:
      return QString::fromLatin1(kTableName);
    case QAccessible::Description:
      return QString::fromLatin1(kTableDescription);
    default:
      return QAccessibleWidget::text(type);
  }
}

QAccessibleInterface* GridAccessible::EditorAt(int row, int column) const {
  const GridView& view = View();
  if (!view.EditorShown() || view.EditorColumn() != column || view.CurrentRow() != row) {
    return nullptr;
  }
  return QAccessible::queryAccessibleInterface(view.editor_);
}

void* GridAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

// Children: the title cells first, then the data cells row by row.
int GridAccessible::childCount() const {
  const long long cells = (static_cast<long long>(rowCount()) + 1) * columnCount();
  return cells > INT_MAX ? INT_MAX : static_cast<int>(cells);
}

QAccessibleInterface* GridAccessible::child(int index) const {
  const int columns = columnCount();
  if (index < 0 || index >= childCount() || columns == 0) return nullptr;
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
