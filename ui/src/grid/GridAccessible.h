#pragma once
// The grid for screen readers: a table whose rows are the dataset's rows,
// each with a header (its position), whose columns carry the captions, and
// whose current cell is its focus. Cells are made on demand and read the
// dataset when asked, so nothing is copied and a table of millions of rows
// costs nothing until read. Its children are only the cells on screen; the
// table interface answers for every row. The in-place editor is the one
// child of the cell it edits.

#include <QAccessibleWidget>
#include <QHash>

namespace ui::grid {

class GridView;

// Registers the factory that gives every GridView its table interface.
void InstallGridAccessibility();
// The grid's columns or rows changed as a whole (open, close, column move,
// an insert or a delete); its description follows.
void NotifyGridReset(GridView& view);
// What the table's description says in the grid's present state.
QString GridDescription(const GridView& view);
// The editor is shown over another cell: screen readers keep an object's
// name and parent once read, so the editor becomes a new object for them.
void RenewEditorAccessible(GridView& view);
// The current cell moved, or the focus came back to it: the focus event
// for the cell, or for the editor when it has the focus.
void NotifyCurrentCell(GridView& view);

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(GridView& view);
  ~GridAccessible() override;

  GridView& View() const;
  // Row -1 is the title row, column -1 the rows' headers.
  QAccessibleInterface* Cell(int row, int column) const;
  // Data rows that are children: those at least partly on screen.
  int RowsShown() const;
  // Forgets the cells made so far.
  void Reset();
  // Forgets the cells of the rows off the screen but the current one's.
  void DropCellsOffScreen();
  // How many cell interfaces exist now (made on demand, kept until Reset).
  int CellsMade() const { return static_cast<int>(cells_.size()); }

  // The editor's interface while it is shown over (row, column), else null.
  QAccessibleInterface* EditorAt(int row, int column) const;

  // QAccessibleInterface
  QString text(QAccessible::Text type) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  int selectedColumnCount() const override;
  int selectedRowCount() const override;
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override;
  QList<int> selectedRows() const override;
  bool isColumnSelected(int column) const override;
  bool isRowSelected(int row) const override;
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  mutable QHash<QPair<int, int>, QAccessible::Id> cells_;
  mutable bool prunePending_ = false;
};

}  // namespace ui::grid
