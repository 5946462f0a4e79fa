// The grid's mouse: clicking a cell makes it current, dragging a title's
// edge widens its column, dragging a title moves its column. A click on a
// title does nothing else (it never sorts).

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

#include "data/TDataSet.h"
#include "data/TField.h"
#include "grid/GridAccessible.h"
#include "grid/GridText.h"
#include "grid/GridView.h"
#include "grid/InplaceEditor.h"
#include "ui/Dispatch.h"
#include "ui/TDBGrid.h"

namespace ui::grid {

namespace {
constexpr int kResizeGrip = 3;  // pixels either side of a title's edge
}

// Takes a viewport x and adds the scroll offset back: with DataLeft() 12 and hOffset_ 30, x 20 is
// measured as 38. Without the first check, a point on the indicator would find a column scrolled
// beneath it.
int GridView::ColumnAtX(int x) const {
  if (x < DataLeft()) return -1;
  return columns_.ColumnAt(x - DataLeft() + hOffset_, kLineWidth);
}

// The line under a row belongs to that row. With rows of 18 pixels including their line and
// topRow_ 5, a point 40 pixels below the top is in row 5 + 2 = 7. The title and the space below
// the last record give -1.
int GridView::RowAtY(int y) const {
  const int top = TitleHeight() + kLineWidth;
  if (y < top) return -1;
  const int row = topRow_ + (y - top) / (RowHeight() + kLineWidth);
  return row < RowCount() ? row : -1;
}

int GridView::ResizeEdgeAt(const QPoint& pos) const {
  if (!TDBGrid::HasOption(TDBGridOption::dgColumnResize) || pos.y() >= TitleHeight()) return -1;
  int found = -1;
  for (int column = 0; column < columns_.Count(); ++column) {
    // This is the line to the right of the column; edges scrolled under the indicator can't be
    // grabbed. Widths are at least kMinWidth, which keeps neighbouring edges more than two grips
    // apart, so at most one column matches.
    const int edge = DataLeft() + columns_.LeftOf(column + 1, kLineWidth) - hOffset_ - kLineWidth;
    if (edge >= DataLeft() && std::abs(pos.x() - edge) <= kResizeGrip) found = column;
  }
  return found;
}

// Unlike ColumnAtX, this clamps: left of the data means the first column, past the end means the
// last, so a drag beyond either side still has a target.
int GridView::DropTargetAt(int x) const {
  if (columns_.Empty()) return -1;
  if (x < DataLeft()) return 0;
  const int column = ColumnAtX(x);
  return column < 0 ? columns_.Count() - 1 : column;
}

void GridView::StartTitleDrag(const QPoint& pos) {
  // Edges are tried first because they also lie inside a title, where the press would otherwise
  // begin a move.
  const int edge = ResizeEdgeAt(pos);
  if (edge >= 0) {
    drag_ = Drag::kResize;
    dragColumn_ = edge;
    dragStartX_ = pos.x();
    dragStartWidth_ = columns_.At(edge).width;
    return;
  }
  const int column = ColumnAtX(pos.x());
  if (column >= 0) {
    // Only pending, so that a plain click on a title, or a slightly shaky one, moves nothing.
    drag_ = Drag::kMovePending;
    dragColumn_ = column;
    dragStartX_ = pos.x();
  }
}

void GridView::mousePressEvent(QMouseEvent* event) {
  Guarded([this, event] {
    if (event->button() != Qt::LeftButton || OpenDataSet() == nullptr) return;
    const QPoint pos = event->position().toPoint();
    if (pos.y() < TitleHeight()) return StartTitleDrag(pos);
    const int row = RowAtY(pos.y());
    if (row < 0) return;
    const int column = ColumnAtX(pos.x());
    // Must be read before SelectCell changes the current cell. The first click on a cell thus only
    // selects it and the next one opens the editor. On the indicator the column is -1, so a click
    // there selects the row, keeps the current column and never opens the editor.
    const bool wasCurrent = row == CurrentRow() && column == currentColumn_;
    SelectCell(row, column >= 0 ? column : currentColumn_);
    if (wasCurrent && !EditorShown() && CanEditCurrentCell()) {
      ShowEditor(ToQString(columns_.At(currentColumn_).field->Text()), false);
    }
  });
}

// Qt sends the second press of a double click as this event instead of a press, so it is passed on
// to count as a click of its own.
void GridView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void GridView::mouseMoveEvent(QMouseEvent* event) {
  Guarded([this, event] {
    const QPoint pos = event->position().toPoint();
    switch (drag_) {
      case Drag::kNone:
        viewport()->setCursor(ResizeEdgeAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        break;
      case Drag::kResize:
        // Measured from the start of the drag, not from the last step: width 80 grabbed at x 200
        // is 50 at x 170. At x 100 it would be -20 and is held at kMinWidth, yet the edge meets
        // the pointer again when the mouse comes back.
        columns_.SetWidth(dragColumn_, dragStartWidth_ + pos.x() - dragStartX_);
        Changed();
        break;
      case Drag::kMovePending:
        if (std::abs(pos.x() - dragStartX_) < QApplication::startDragDistance()) break;
        drag_ = Drag::kMoving;
        [[fallthrough]];
      case Drag::kMoving:
        dropTarget_ = DropTargetAt(pos.x());
        viewport()->update();
        break;
    }
  });
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  Guarded([this, event] {
    if (event->button() != Qt::LeftButton) return;
    const Drag ended = drag_;
    // The drag ends before anything below runs, so writing the editor's text can't leave the grid
    // in a drag.
    drag_ = Drag::kNone;
    const int from = dragColumn_;
    const int to = dropTarget_;
    dropTarget_ = -1;
    if (ended == Drag::kMoving && to >= 0 && to != from && from < columns_.Count()) {
      // The editor knows its column by index, so its text must reach the field before the move
      // shifts the indexes.
      WriteEditorToField();
      HideEditor();
      // The current column is followed by its field: with B current in A B C, moving A to the end
      // gives B C A, and currentColumn_ goes from 1 to 0.
      const data::TField* current = columns_.At(currentColumn_).field;
      columns_.Move(from, to);
      for (int column = 0; column < columns_.Count(); ++column) {
        if (columns_.At(column).field == current) currentColumn_ = column;
      }
      NotifyGridReset(*this);
    }
    Changed();
  });
}

void GridView::wheelEvent(QWheelEvent* event) {
  Guarded([this, event] {
    data::TDataSet* dataSet = OpenDataSet();
    if (dataSet == nullptr) return;
    // Fine wheels send less than a notch at a time, so the rest is kept: three steps of 50 make
    // 150, one notch with 30 left over. Turning the wheel up is positive and moves towards earlier
    // records, hence the minus.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ %= 120;
    if (notches != 0) dataSet->MoveBy(-notches * QApplication::wheelScrollLines());
  });
}

void GridView::focusInEvent(QFocusEvent* event) {
  Guarded([this, event] {
    QAbstractScrollArea::focusInEvent(event);
    if (!focusInside_) {
      focusInside_ = true;
      hintPending_ = true;  // entering the table: its hint, once
      hintTold_ = false;
    }
    // Coming back from elsewhere (a key, a click, a box that closed), not
    // from the grid's own editor: the reader is told where it is again.
    if (event->reason() != Qt::OtherFocusReason) {
      rowTold_ = -1;
      placePending_ = true;
    }
    if (EditorShown()) editor_->setFocus(Qt::OtherFocusReason);
    viewport()->update();
    // Qt tells screen readers that the table has the focus once this
    // handler has returned; the current cell's focus must come after that,
    // or the reader would not hear which cell it is on.
    if (QAccessible::isActive()) {
      QMetaObject::invokeMethod(
          this,
          [this] {
            Guarded([this] {
              if (hasFocus()) NotifyCurrentCell(*this);
            });
          },
          Qt::QueuedConnection);
    }
  });
}

void GridView::focusOutEvent(QFocusEvent* event) {
  Guarded([this, event] {
    QAbstractScrollArea::focusOutEvent(event);
    // This also runs when the focus only goes to the editor; FocusLeft tells that from leaving the
    // grid.
    FocusLeft(event->reason());
  });
}

}  // namespace ui::grid
