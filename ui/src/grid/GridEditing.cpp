// The grid's edit cycle: the in-place editor, starting an edit (AutoEdit),
// and writing the editor's text into its field.

#include <QAccessible>
#include <QApplication>
#include <QScopeGuard>

#include "SpokenTexts.h"
#include "StatusNotice.h"
#include "core/String.h"
#include "data/TDataSet.h"
#include "data/TField.h"
#include "grid/GridAccessible.h"
#include "grid/GridText.h"
#include "grid/GridView.h"
#include "grid/InplaceEditor.h"
#include "ui/TDBGrid.h"

namespace ui::grid {

bool GridView::EditorShown() const { return editorColumn_ >= 0; }

core::String GridView::EditorText() const {
  core::String text;
  TryFromQString(editor_->text(), text);
  return text;
}

bool GridView::CanEditCurrentCell() const {
  data::TDataSet* dataSet = OpenDataSet();
  if (dataSet == nullptr || columns_.Empty() || !TDBGrid::HasOption(TDBGridOption::dgEditing)) {
    return false;
  }
  return dataSet->CanModify() && !columns_.At(currentColumn_).field->ReadOnly();
}

bool GridView::AcceptsText(const QString& text) const {
  if (columns_.Empty()) return false;
  core::String bytes;
  if (!TryFromQString(text, bytes)) return false;
  const data::TField& field = *columns_.At(currentColumn_).field;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!field.IsValidChar(bytes[i])) return false;
    if (core::IsLeadByte(bytes[i])) ++i;  // a double-byte character is asked by its lead byte
  }
  return true;
}

bool GridView::EnsureEditing() { return link_.Editing() || link_.Edit(); }

void GridView::ShowEditor(const QString& text, bool modified) {
  if (!CanEditCurrentCell()) return;
  editorColumn_ = currentColumn_;
  editorModified_ = modified;
  hintPending_ = false;
  RenewEditorAccessible(*this);
  fillingEditor_ = true;
  const auto filled = qScopeGuard([this] { fillingEditor_ = false; });
  const bool right = columns_.At(editorColumn_).alignment == data::TAlignment::taRightJustify;
  editor_->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  editor_->setFont(font());
  editor_->setText(text);
  if (modified) {
    editor_->deselect();
    editor_->end(false);
  } else {
    editor_->selectAll();
  }
  // A reader told of the selection still takes it for news of the editor
  // it then finds focused, and says the text before the focus does: the
  // editor it is told of from here on is another object.
  RenewEditorAccessible(*this);
  PlaceEditor();
  editor_->show();
  if (hasFocus()) editor_->setFocus(Qt::OtherFocusReason);
}

void GridView::HideEditor() {
  if (editorColumn_ < 0) return;
  editorColumn_ = -1;
  editorModified_ = false;
  // Take the focus back before hiding, or Qt would pass it out of the grid
  // (a screen reader then hears the cell's focus from focusInEvent).
  // Screen readers hear the closed editor's last changes (losing the focus
  // drops its selection) as news of the object they are on: from here on
  // it is another object to them, and its text stays until the next edit.
  RenewEditorAccessible(*this);
  if (editor_->hasFocus()) setFocus(Qt::OtherFocusReason);
  editor_->hide();
}

void GridView::PlaceEditor() {
  if (editorColumn_ < 0) return;
  const int row = CurrentRow();
  if (row < 0) {
    HideEditor();
    return;
  }
  editor_->setGeometry(CellRect(row, editorColumn_).adjusted(1, 1, 0, 0));
}

void GridView::ReloadEditorText() {
  if (editorColumn_ < 0 || OpenDataSet() == nullptr) return;
  editor_->setText(ToQString(columns_.At(editorColumn_).field->Text()));
  editor_->selectAll();
  editorModified_ = false;
}

void GridView::OnEditorTextEdited() { editorModified_ = true; }

void GridView::WriteEditorToField() {
  if (editorColumn_ < 0 || !editorModified_ || OpenDataSet() == nullptr) return;
  core::String text;
  TryFromQString(editor_->text(), text);  // a character without a code page form becomes "?"
  columns_.At(editorColumn_).field->SetText(text);
  editorModified_ = false;
}

void GridView::TypeText(const QString& text) {
  if (OpenDataSet() == nullptr || columns_.Empty()) return;
  if (!CanEditCurrentCell() || !AcceptsText(text)) {
    QApplication::beep();
    return;
  }
  if (!EnsureEditing()) return;
  const bool opening = !EditorShown();
  ShowEditor(text, true);
  // A reader hears only the typed key: it is told that the key opened the
  // cell's editor.
  if (opening && QAccessible::isActive()) Announce(*this, Spoken(spoken::kEditing));
}

bool GridView::RecordModified() const {
  data::TDataSet* dataSet = OpenDataSet();
  return editorModified_ || (dataSet != nullptr && dataSet->Modified());
}

void GridView::FocusLeft(Qt::FocusReason reason) {
  // Another window taking the focus (a message box) is not leaving the grid.
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  QWidget* next = QApplication::focusWidget();
  if (next == this || (next != nullptr && isAncestorOf(next))) return;
  focusInside_ = false;
  hintPending_ = false;
  viewport()->update();
  data::TDataSet* dataSet = OpenDataSet();
  if (dataSet == nullptr) return;
  if (TDBGrid::HasOption(TDBGridOption::dgCancelOnExit) &&
      dataSet->State() == data::TDataSetState::dsInsert && !RecordModified()) {
    dataSet->Cancel();
    return;
  }
  WriteEditorToField();
}

}  // namespace ui::grid
