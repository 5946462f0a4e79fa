#pragma once
// The grid's widget: a scroll area that draws the title row, the indicator
// column and only the data rows that fit, asking the dataset for each row's
// text. The vertical scroll bar stands for the current record's position.
// Every entry from Qt runs inside ui::Guarded.

#include <QAbstractScrollArea>
#include <QFont>
#include <functional>

#include "core/String.h"
#include "grid/GridColumns.h"
#include "grid/GridLink.h"

namespace data {
class TDataSet;
class TField;
}  // namespace data

namespace ui::grid {

class InplaceEditor;
class GridAccessible;

class GridView : public QAbstractScrollArea, private GridLinkListener {
  Q_OBJECT

 public:
  static constexpr int kIndicatorWidth = 12;
  static constexpr int kLineWidth = 1;

  explicit GridView(QWidget* parent = nullptr);
  ~GridView() override;

  data::TDataLink& Link() { return link_; }
  // The title row's font is asked for whenever the grid lays out or paints.
  void SetTitleFontSource(std::function<QFont()> source);
  // Rebuilds the default columns after a font change.
  void FontsChanged();
  // The link was given another data source: show what it holds now.
  void SourceChanged() { ActiveChanged(); }

  // -- What the grid shows --
  data::TDataSet* OpenDataSet() const;  // null while the link is inactive
  const GridColumns& Columns() const { return columns_; }
  int CurrentColumn() const { return columns_.Empty() ? -1 : currentColumn_; }
  int TopRow() const { return topRow_; }
  bool EditorShown() const;
  int EditorColumn() const { return editorColumn_; }  // -1 while hidden
  // Cell interfaces made for screen readers so far (0 without a reader).
  int AccessibleCellsMade() const;
  core::String EditorText() const;
  // Rows of the dataset's view; 0 while closed.
  int RowCount() const;
  int CurrentRow() const;  // -1 without a current record
  // Text of a cell; the current row shows its live (edited) values.
  core::String CellText(int row, int column) const;
  // Whole data rows that fit in the viewport (at least one).
  int RowCapacity() const;
  // Data rows from the top row on that are at least partly on screen.
  int RowsOnScreen() const;
  // A cell's rectangle in viewport coordinates (may lie outside it).
  QRect CellRect(int row, int column) const;
  QRect TitleRect(int column) const;
  QRect IndicatorRect(int row) const;  // the row's indicator cell
  const QFont& TitleFont() const { return titleFont_; }
  // The focus has just come into the grid from elsewhere: the current
  // cell carries the table's hint until the current cell moves.
  bool HintPending() const { return hintPending_; }
  // The current row was not the one of the focus told before.
  bool RowIsNews() const { return rowNews_; }
  // The focus came back into the grid (from another control or a box):
  // the cell told says its column as well as its row.
  bool PlaceIsNews() const { return placeNews_; }
  // The editor is being filled, shown and focused for an edit: readers are
  // told of it by its focus, not of each step.
  bool FillingEditor() const { return fillingEditor_; }

  // Moves the current cell as a click would: posts when the row changes.
  void SelectCell(int row, int column);
  // Makes the record shown at `row` current, posting or dropping an edit.
  void MoveToRow(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool focusNextPrevChild(bool next) override;

 private:
  friend class InplaceEditor;
  friend class GridAccessible;
  friend void NotifyGridReset(GridView& view);
  friend void NotifyCurrentCell(GridView& view);
  friend void RenewEditorAccessible(GridView& view);

  // GridLinkListener
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int distance) override;
  void RecordChanged(data::TField* field) override;
  void LayoutChanged() override;
  void EditingChanged() override;
  void UpdateData() override;

  // Geometry (GridView.cpp)
  int TitleHeight() const { return titleHeight_; }
  void TakeTitleFont();
  int RowHeight() const;  // without the row line
  int DataLeft() const;   // first data column's left edge, before scrolling
  void RebuildColumns();
  void ResetPosition();
  void KeepCurrentRowVisible();
  void KeepCurrentColumnVisible();
  void SyncScrollBars();
  void OnVerticalAction(int action);
  void OnHorizontalValue(int value);
  void Changed();  // after any change: scroll bars, editor place, repaint
  // After a reset: an insert, a cancelled insert or a delete while the grid
  // holds the form's focus is told to screen readers, with the current cell.
  void NoteRecordChange();
  void TellRecordChange();

  // Painting (GridPaint.cpp)
  void PaintTitles(class QPainter& painter);
  void PaintRows(QPainter& painter);
  void PaintIndicator(QPainter& painter, const QRect& cell);
  void PaintLines(QPainter& painter, int rowsDrawn);

  // Keys (GridKeys.cpp): one table of key and modifiers to action.
  struct KeyBinding;
  // The binding of `event`, or null; `inEditor`: the in-place editor has
  // the focus, and keeps the keys that move its caret.
  static const KeyBinding* BindingFor(const QKeyEvent& event, bool inEditor);
  // Performs the key's action; true when the key was the grid's.
  bool HandleKey(const QKeyEvent& event, bool fromEditor);
  void LeaveForward();
  void LeaveBackward();
  void TabForward();
  void TabBackward();
  void PageUp();
  void PageDown();
  void FirstRecord();
  void LastRecord();
  void FirstColumn();
  void LastColumn();
  void ColumnLeft();
  void ColumnRight();
  void ToggleEditor();
  void InsertRecord();
  void NextRow();
  void PriorRow();
  void Tab(bool forward);
  void MoveColumn(int column);
  void DeleteRecord();
  void CancelEdit();
  bool RecordModified() const;
  static bool NewRecordIsLast(const data::TDataSet& dataSet);

  // Mouse (GridMouse.cpp)
  int ResizeEdgeAt(const QPoint& pos) const;  // column whose right edge is under pos, or -1
  int ColumnAtX(int x) const;                 // data column under x, or -1
  int RowAtY(int y) const;                    // view row under y, or -1
  int DropTargetAt(int x) const;
  void StartTitleDrag(const QPoint& pos);

  // Editing (GridEditing.cpp)
  bool CanEditCurrentCell() const;
  void ShowEditor(const QString& text, bool modified);
  void HideEditor();
  void PlaceEditor();
  // Writes the editor's text into its field; throws the field's message,
  // leaving the editor and its text as they are.
  void WriteEditorToField();
  void TypeText(const QString& text);
  // Puts the dataset into edit state through the link (AutoEdit) unless it
  // is already editing; false when that is not possible.
  bool EnsureEditing();
  void ReloadEditorText();
  void OnEditorTextEdited();
  // Whether the current field accepts every character of `text` as typed.
  bool AcceptsText(const QString& text) const;
  // The focus went from the grid (or its editor) to `reason`'s new owner:
  // an unchanged new record is dropped, otherwise the editor's text is
  // written into its field.
  void FocusLeft(Qt::FocusReason reason);

  GridLink link_;
  GridColumns columns_;
  std::function<QFont()> titleFontSource_;
  QFont titleFont_;      // the source's font, taken at every font change
  int titleHeight_ = 0;  // of the title row, from titleFont_
  InplaceEditor* editor_ = nullptr;
  bool editorModified_ = false;
  int editorColumn_ = -1;  // the column the editor is shown over, -1: hidden
  int currentColumn_ = 0;
  int topRow_ = 0;
  int hOffset_ = 0;

  enum class Drag { kNone, kResize, kMovePending, kMoving };
  Drag drag_ = Drag::kNone;
  int dragColumn_ = -1;
  int dragStartX_ = 0;
  int dragStartWidth_ = 0;
  int dropTarget_ = -1;
  int wheelRemainder_ = 0;                // eighths of a degree not yet turned into moves
  GridAccessible* accessible_ = nullptr;  // set while Qt holds one for this view
  QString spokenDescription_;             // the description readers were last told of
  bool focusInside_ = false;              // the grid or its editor holds the focus
  bool hintPending_ = false;
  bool hintTold_ = false;  // a focus with the hint has been sent
  int rowTold_ = -1;       // the current row when the focus was last told
  bool rowNews_ = false;
  bool placePending_ = false;  // the next focus told says the column and row
  bool placeNews_ = false;
  bool fillingEditor_ = false;
  bool quietFocus_ = false;  // a move in two steps tells its end only
  // What the last reset left, to tell what the next one did.
  int rowsSeen_ = 0;
  bool insertingSeen_ = false;
  const char* pendingChange_ = nullptr;  // told once the operation has returned
};

}  // namespace ui::grid
