#include "grid/GridAccessible.h"

#include <algorithm>
#include <utility>

#include "SpokenTexts.h"
#include "data/TDataSet.h"
#include "grid/EditorAccessible.h"
#include "grid/GridAccessibleCell.h"
#include "grid/GridText.h"
#include "grid/GridView.h"
#include "grid/GuardedResult.h"
#include "grid/InplaceEditor.h"

namespace ui::grid {

namespace {

// "沒加索引" and "有加索引", the two buttons' captions, in UTF-8: the closed
// grid's description names them as they are shown.
constexpr const char* kUnindexedCaption = "\xe6\xb2\x92\xe5\x8a\xa0\xe7\xb4\xa2\xe5\xbc\x95";
constexpr const char* kIndexedCaption = "\xe6\x9c\x89\xe5\x8a\xa0\xe7\xb4\xa2\xe5\xbc\x95";

// Cells made for rows off the screen are kept, for a reader that comes back
// to them, until there are this many; then they go.
constexpr int kCellsKept = 4096;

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
  const QString description = GridDescription(view);
  if (description != view.spokenDescription_) {
    view.spokenDescription_ = description;
    QAccessibleEvent changed(&view, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

QString GridDescription(const GridView& view) {
  // The description follows what the grid shows and tells how to leave it.
  if (view.OpenDataSet() == nullptr) {
    return Spoken(spoken::kClosedDescription)
        .arg(QString::fromUtf8(kUnindexedCaption), QString::fromUtf8(kIndexedCaption));
  }
  if (view.Columns().Empty()) return Spoken(spoken::kNoColumnsDescription);
  if (view.RowCount() == 0 || view.OpenDataSet()->IsEmpty()) {
    return Spoken(spoken::kEmptyDescription);
  }
  return Spoken(spoken::kCellsDescription);
}

void RenewEditorAccessible(GridView& view) {
  if (!QAccessible::isActive()) return;
  if (QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(view.editor_)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(editor));
  }
}

void NotifyCurrentCell(GridView& view) {
  if (!QAccessible::isActive() || view.quietFocus_) return;
  QAccessibleInterface* focused = nullptr;
  if (view.editor_->hasFocus()) {
    // The editor moved to another cell with the record or the column.
    focused = QAccessible::queryAccessibleInterface(view.editor_);
  } else if (view.hasFocus()) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    focused = table ? table->focusChild() : nullptr;
  }
  if (focused == nullptr) return;
  // Readers read a whole row when it changes, but not its header: the
  // cell's description says which row it is, on the first focus in it.
  const int row = view.CurrentRow();
  view.rowNews_ = row != view.rowTold_;
  view.rowTold_ = row;
  view.placeNews_ = std::exchange(view.placePending_, false);
  // The hint goes with the first cell told after entering, and no further.
  if (view.hintTold_) view.hintPending_ = false;
  view.hintTold_ = view.hintPending_;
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
  if (column < -1 || column >= columnCount() || row < -1 || row >= rowCount()) return nullptr;
  if (row < 0 && column < 0) return nullptr;  // the title row has no header
  const QPair<int, int> key(row, column);
  auto found = cells_.constFind(key);
  if (found != cells_.constEnd()) return QAccessible::accessibleInterface(*found);
  auto* cell = new GridAccessibleCell(View(), row, column);
  cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
  if (cells_.size() > kCellsKept && !prunePending_) {
    // Not now: the caller may still hold a cell that would go.
    prunePending_ = true;
    GridView* view = &View();
    QMetaObject::invokeMethod(
        view,
        [view] {
          if (view->accessible_ != nullptr) view->accessible_->DropCellsOffScreen();
        },
        Qt::QueuedConnection);
  }
  return cell;
}

void GridAccessible::DropCellsOffScreen() {
  prunePending_ = false;
  const GridView& view = View();
  const int top = view.TopRow();
  const int bottom = top + RowsShown();
  for (auto it = cells_.begin(); it != cells_.end();) {
    const int row = it.key().first;
    const bool keep = row < 0 || (row >= top && row < bottom) ||
                      (row == view.CurrentRow() && it.key().second == view.CurrentColumn());
    if (keep) {
      ++it;
      continue;
    }
    QAccessible::deleteAccessibleInterface(it.value());
    it = cells_.erase(it);
  }
}

int GridAccessible::RowsShown() const {
  const GridView& view = View();
  return std::max(0, std::min(view.RowCount() - view.TopRow(), view.RowsOnScreen()));
}

QString GridAccessible::text(QAccessible::Text type) const {
  switch (type) {
    case QAccessible::Name:
      return Spoken(spoken::kTableName);
    case QAccessible::Description:
      return GuardedResult(QString(), [this] { return GridDescription(View()); });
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

// Children: the title cells, then for each data row on screen its header
// and its cells. A reader that walks the children (flat review, looking for
// selected text) meets only what is shown, however long the dataset; the
// table interface reaches every row.
int GridAccessible::childCount() const {
  const int columns = columnCount();
  return columns == 0 ? 0 : columns + RowsShown() * (columns + 1);
}

QAccessibleInterface* GridAccessible::child(int index) const {
  const int columns = columnCount();
  if (index < 0 || index >= childCount()) return nullptr;
  if (index < columns) return Cell(-1, index);
  const int shown = index - columns;
  return Cell(View().TopRow() + shown / (columns + 1), shown % (columns + 1) - 1);
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* cell = dynamic_cast<const GridAccessibleCell*>(child);
  if (cell == nullptr || !cell->isValid()) return -1;
  const int columns = columnCount();
  if (cell->IsTitle()) return cell->columnIndex();
  const int shown = cell->rowIndex() - View().TopRow();
  if (shown < 0 || shown >= RowsShown()) return -1;
  return columns + shown * (columns + 1) + cell->columnIndex() + 1;
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const {
  GridView& view = View();
  const QPoint local = view.viewport()->mapFromGlobal(QPoint(x, y));
  const int column = view.ColumnAtX(local.x());
  const bool indicator = local.x() >= 0 && local.x() < view.DataLeft();
  if (column < 0 && !indicator) return nullptr;
  if (local.y() < view.TitleHeight()) return column < 0 ? nullptr : Cell(-1, column);
  const int row = view.RowAtY(local.y());
  return row < 0 ? nullptr : Cell(row, indicator ? -1 : column);
}

QAccessibleInterface* GridAccessible::focusChild() const {
  const GridView& view = View();
  return Cell(view.CurrentRow(), view.CurrentColumn());
}

QAccessibleInterface* GridAccessible::cellAt(int row, int column) const {
  return row < 0 || column < 0 ? nullptr : Cell(row, column);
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

QString GridAccessible::rowDescription(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  return QString::number(row + 1);
}

int GridAccessible::selectedColumnCount() const { return 0; }
int GridAccessible::selectedRowCount() const { return 0; }
QList<int> GridAccessible::selectedColumns() const { return {}; }
QList<int> GridAccessible::selectedRows() const { return {}; }
bool GridAccessible::isColumnSelected(int) const { return false; }
bool GridAccessible::isRowSelected(int) const { return false; }

int GridAccessible::columnCount() const { return View().Columns().Count(); }
int GridAccessible::rowCount() const { return View().RowCount(); }

}  // namespace ui::grid
