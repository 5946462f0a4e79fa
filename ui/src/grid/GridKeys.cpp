// The grid's keys: one table of key and modifiers to action, for the grid
// and for its in-place editor, and the actions themselves (moving between
// records and cells, starting and ending edits, inserting and deleting).

#include <QKeyEvent>
#include <utility>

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

struct GridView::KeyBinding {
  int key;
  // The modifiers that decide, and the value they must have; a mask of
  // none lets every modifier through.
  Qt::KeyboardModifiers mask;
  Qt::KeyboardModifiers wanted;
  // Also the grid's while the in-place editor has the focus; the others
  // (plain Left, Right, Home, End) move the editor's caret.
  bool inEditor;
  // Does nothing while the grid shows no dataset.
  bool needsData;
  void (GridView::*action)();
};

const GridView::KeyBinding* GridView::BindingFor(const QKeyEvent& event, bool inEditor) {
  constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
  constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
  constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
  constexpr Qt::KeyboardModifiers kCtrlShift = kCtrl | kShift;
  static const KeyBinding kBindings[] = {
      // Ctrl+Tab and Ctrl+Shift+Tab always leave the grid, which keeps Tab
      // for its cells.
      {Qt::Key_Tab, kCtrlShift, kCtrl, true, false, &GridView::LeaveForward},
      {Qt::Key_Tab, kCtrlShift, kCtrlShift, true, false, &GridView::LeaveBackward},
      {Qt::Key_Backtab, kCtrl, kCtrl, true, false, &GridView::LeaveBackward},
      {Qt::Key_Tab, kCtrlShift, kNone, true, true, &GridView::TabForward},
      {Qt::Key_Tab, kCtrlShift, kShift, true, true, &GridView::TabBackward},
      {Qt::Key_Backtab, kCtrl, kNone, true, true, &GridView::TabBackward},
      {Qt::Key_Up, kNone, kNone, true, true, &GridView::PriorRow},
      {Qt::Key_Down, kNone, kNone, true, true, &GridView::NextRow},
      {Qt::Key_PageUp, kNone, kNone, true, true, &GridView::PageUp},
      {Qt::Key_PageDown, kNone, kNone, true, true, &GridView::PageDown},
      {Qt::Key_Home, kCtrl, kCtrl, true, true, &GridView::FirstRecord},
      {Qt::Key_End, kCtrl, kCtrl, true, true, &GridView::LastRecord},
      {Qt::Key_Home, kCtrl, kNone, false, true, &GridView::FirstColumn},
      {Qt::Key_End, kCtrl, kNone, false, true, &GridView::LastColumn},
      {Qt::Key_Left, kNone, kNone, false, true, &GridView::ColumnLeft},
      {Qt::Key_Right, kNone, kNone, false, true, &GridView::ColumnRight},
      {Qt::Key_Escape, kNone, kNone, true, true, &GridView::CancelEdit},
      {Qt::Key_Return, kNone, kNone, true, true, &GridView::ToggleEditor},
      {Qt::Key_Enter, kNone, kNone, true, true, &GridView::ToggleEditor},
      {Qt::Key_F2, kNone, kNone, true, true, &GridView::ToggleEditor},
      // Shift+Insert pastes and Ctrl+Insert copies in the editor.
      {Qt::Key_Insert, kCtrlShift, kNone, true, true, &GridView::InsertRecord},
      {Qt::Key_Delete, kCtrl, kCtrl, true, true, &GridView::DeleteRecord},
  };
  for (const KeyBinding& binding : kBindings) {
    if (binding.key == event.key() && (event.modifiers() & binding.mask) == binding.wanted &&
        (binding.inEditor || !inEditor)) {
      return &binding;
    }
  }
  return nullptr;
}

bool GridView::HandleKey(const QKeyEvent& event, bool fromEditor) {
  const KeyBinding* binding = BindingFor(event, fromEditor);
  if (binding == nullptr) return false;
  if (binding->needsData && OpenDataSet() == nullptr) return true;  // closed: nothing to do
  (this->*binding->action)();
  return true;
}

void GridView::keyPressEvent(QKeyEvent* event) {
  Guarded([this, event] {
    if (HandleKey(*event, false)) return;
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!text.isEmpty() && text.at(0).isPrint() && plain) {
      TypeText(text);
      return;
    }
    event->ignore();
  });
}

bool GridView::focusNextPrevChild(bool next) {
  return GuardedResult(false, [this, next] {
    // With tabs on, Tab and Shift+Tab move between cells (keyPressEvent);
    // a grid without cells passes them on to the form's tab order.
    if (TDBGrid::HasOption(TDBGridOption::dgTabs) && !columns_.Empty()) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
  });
}

void GridView::LeaveForward() { QAbstractScrollArea::focusNextPrevChild(true); }
void GridView::LeaveBackward() { QAbstractScrollArea::focusNextPrevChild(false); }
void GridView::TabForward() { Tab(true); }
void GridView::TabBackward() { Tab(false); }
void GridView::PageUp() { OpenDataSet()->MoveBy(-RowCapacity()); }
void GridView::PageDown() { OpenDataSet()->MoveBy(RowCapacity()); }
void GridView::FirstRecord() { OpenDataSet()->First(); }
void GridView::LastRecord() { OpenDataSet()->Last(); }
void GridView::FirstColumn() { MoveColumn(0); }
void GridView::LastColumn() { MoveColumn(columns_.Count() - 1); }

void GridView::ColumnLeft() {
  if (currentColumn_ > 0) MoveColumn(currentColumn_ - 1);
}

void GridView::ColumnRight() {
  if (currentColumn_ < columns_.Count() - 1) MoveColumn(currentColumn_ + 1);
}

void GridView::ToggleEditor() {
  if (EditorShown()) {
    WriteEditorToField();
    HideEditor();
  } else if (CanEditCurrentCell()) {
    ShowEditor(ToQString(columns_.At(currentColumn_).field->Text()), false);
  }
}

void GridView::InsertRecord() {
  data::TDataSet* dataSet = OpenDataSet();
  if (TDBGrid::HasOption(TDBGridOption::dgEditing) && dataSet->CanModify()) dataSet->Insert();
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
  if (forward && currentColumn_ < last) return MoveColumn(currentColumn_ + 1);
  if (!forward && currentColumn_ > 0) return MoveColumn(currentColumn_ - 1);
  {
    // The row and the column change as one move: screen readers hear the
    // cell it ends on, not the one between.
    const bool quiet = std::exchange(quietFocus_, true);
    forward ? NextRow() : PriorRow();
    quietFocus_ = quiet;
  }
  MoveColumn(forward ? 0 : last);
}

void GridView::MoveColumn(int column) {
  if (columns_.Empty()) return;
  column = std::clamp(column, 0, columns_.Count() - 1);
  if (column != currentColumn_) {
    hintPending_ = false;
    const bool reopen = EditorShown();
    WriteEditorToField();
    currentColumn_ = column;
    if (reopen && CanEditCurrentCell()) {
      // The editor moves over the new cell and keeps the focus, so that a
      // screen reader hears the new cell's text and not the table between.
      ShowEditor(ToQString(columns_.At(currentColumn_).field->Text()), false);
    } else {
      HideEditor();
    }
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
