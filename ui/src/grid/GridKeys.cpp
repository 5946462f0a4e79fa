// The grid's keys: moving between records and cells, starting and ending
// edits, inserting and deleting.

#include <QKeyEvent>

#include "data/TDataSet.h"
#include "data/TField.h"
#include "grid/GridAccessible.h"
#include "grid/GridText.h"
#include "grid/GridView.h"
#include "grid/GuardedResult.h"
#include "ui/Dispatch.h"
#include "ui/MessageBoxes.h"
#include "ui/TDBGrid.h"

namespace ui::grid {

void GridView::keyPressEvent(QKeyEvent* event) {
  Guarded([this, event] {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
      // The grid keeps Tab for its cells; Ctrl+Tab leaves it.
      const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
      QAbstractScrollArea::focusNextPrevChild(!back);
      return;
    }
    if (HandleKey(event)) return;
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !ctrl && !alt) {
      TypeText(text);
      return;
    }
    event->ignore();
  });
}

bool GridView::focusNextPrevChild(bool next) {
  return GuardedResult(false, [this, next] {
    // With tabs on, Tab and Shift+Tab move between cells (keyPressEvent).
    return !TDBGrid::HasOption(TDBGridOption::dgTabs) &&
           QAbstractScrollArea::focusNextPrevChild(next);
  });
}

bool GridView::HandleKey(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  data::TDataSet* dataSet = OpenDataSet();
  const int key = event->key();
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
      break;
    case Qt::Key_Insert:
      if (shift || ctrl) return false;
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (ctrl) return false;
      break;
    case Qt::Key_Delete:
      if (!ctrl) return false;
      break;
    default:
      return false;
  }
  if (dataSet == nullptr) return true;  // closed: the grid's keys do nothing
  const int last = columns_.Count() - 1;
  switch (key) {
    case Qt::Key_Up:
      PriorRow();
      break;
    case Qt::Key_Down:
      NextRow();
      break;
    case Qt::Key_PageUp:
      dataSet->MoveBy(-RowCapacity());
      break;
    case Qt::Key_PageDown:
      dataSet->MoveBy(RowCapacity());
      break;
    case Qt::Key_Home:
      ctrl ? dataSet->First() : MoveColumn(0);
      break;
    case Qt::Key_End:
      ctrl ? dataSet->Last() : MoveColumn(last);
      break;
    case Qt::Key_Left:
      if (currentColumn_ > 0) MoveColumn(currentColumn_ - 1);
      break;
    case Qt::Key_Right:
      if (currentColumn_ < last) MoveColumn(currentColumn_ + 1);
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      Tab(key == Qt::Key_Tab && !shift);
      break;
    case Qt::Key_Escape:
      CancelEdit();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
      if (EditorShown()) {
        WriteEditorToField();
        HideEditor();
      } else if (CanEditCurrentCell()) {
        ShowEditor(ToQString(columns_.At(currentColumn_).field->Text()), false);
      }
      break;
    case Qt::Key_Insert:
      if (TDBGrid::HasOption(TDBGridOption::dgEditing) && dataSet->CanModify()) dataSet->Insert();
      break;
    case Qt::Key_Delete:
      DeleteRecord();
      break;
  }
  return true;
}

bool GridView::NewRecordIsLast(const data::TDataSet& dataSet) {
  return dataSet.ViewCurrentRow() == dataSet.ViewRowCount() - 1;
}

void GridView::NextRow() {
  data::TDataSet* dataSet = OpenDataSet();
  if (dataSet->State() == data::TDataSetState::dsInsert && !RecordModified()) {
    // An unchanged new record: at the end it stays, elsewhere it goes.
    if (!NewRecordIsLast(*dataSet)) dataSet->Cancel();
    return;
  }
  dataSet->MoveBy(1);
  if (dataSet->Eof() && dataSet->CanModify() && TDBGrid::HasOption(TDBGridOption::dgEditing)) {
    dataSet->Append();
  }
}

void GridView::PriorRow() {
  data::TDataSet* dataSet = OpenDataSet();
  if (dataSet->State() == data::TDataSetState::dsInsert && !RecordModified() &&
      NewRecordIsLast(*dataSet)) {
    dataSet->Cancel();
    return;
  }
  dataSet->MoveBy(-1);
}

void GridView::Tab(bool forward) {
  if (columns_.Empty()) return;
  const int last = columns_.Count() - 1;
  if (forward) {
    if (currentColumn_ < last) return MoveColumn(currentColumn_ + 1);
    NextRow();
    MoveColumn(0);
  } else {
    if (currentColumn_ > 0) return MoveColumn(currentColumn_ - 1);
    PriorRow();
    MoveColumn(last);
  }
}

void GridView::MoveColumn(int column) {
  if (columns_.Empty()) return;
  column = std::clamp(column, 0, columns_.Count() - 1);
  if (column != currentColumn_) {
    const bool reopen = EditorShown();
    WriteEditorToField();
    HideEditor();
    currentColumn_ = column;
    if (reopen) ShowEditor(ToQString(columns_.At(currentColumn_).field->Text()), false);
  }
  KeepCurrentColumnVisible();
  Changed();
  NotifyCurrentCell(*this);
}

void GridView::CancelEdit() {
  HideEditor();
  if (link_.Editing()) OpenDataSet()->Cancel();
}

void GridView::DeleteRecord() {
  data::TDataSet* dataSet = OpenDataSet();
  if (dataSet->IsEmpty() || !dataSet->CanModify()) return;
  if (TDBGrid::HasOption(TDBGridOption::dgConfirmDelete) && !ConfirmDeleteRecord()) return;
  dataSet->Delete();
}

}  // namespace ui::grid
