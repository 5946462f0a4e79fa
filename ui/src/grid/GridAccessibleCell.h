#pragma once
// One cell of the grid's accessible table (row -1: a column title). It
// holds only its coordinates and reads the grid whenever asked.

#include <QAccessible>
#include <QPointer>

namespace ui::grid {

class GridView;

class GridAccessibleCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  GridAccessibleCell(GridView& view, int row, int column);

  // QAccessibleInterface
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  // A cell's one child is the in-place editor while it edits the cell.
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* parent() const override { return table(); }
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text type) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTableCellInterface
  bool isSelected() const override;
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  QAccessibleInterface* Editor() const;

  QPointer<GridView> view_;
  int row_;
  int column_;
};

}  // namespace ui::grid
