#pragma once
// One cell of the grid's accessible table: a data cell, a column title
// (row -1) or a row's header (column -1, the record's position, drawn as
// the indicator). It holds only its coordinates and reads the grid
// whenever asked; its text is read-only, the text it shows.

#include <QAccessible>
#include <QPointer>

#include "ReadOnlyAccessibleText.h"

namespace ui::grid {

class GridView;

class GridAccessibleCell : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public ReadOnlyAccessibleText {
 public:
  GridAccessibleCell(GridView& view, int row, int column);

  bool IsTitle() const { return row_ < 0; }
  bool IsRowHeader() const { return column_ < 0; }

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
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

  // The text interface: where each character of the shown text is drawn.
  QRect characterRect(int offset) const override;

 private:
  QAccessibleInterface* Editor() const;
  QString Shown() const;  // the text the cell shows
  QString ReadOnlyText() const override { return Shown(); }
  QString Description() const;
  QRect LocalRect() const;  // in viewport coordinates

  QPointer<GridView> view_;
  int row_;
  int column_;
};

}  // namespace ui::grid
