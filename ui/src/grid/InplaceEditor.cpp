#include "grid/InplaceEditor.h"

#include <QApplication>
#include <QKeyEvent>

#include "grid/GridView.h"
#include "ui/Dispatch.h"

namespace ui::grid {

InplaceEditor::InplaceEditor(GridView& grid) : QLineEdit(grid.viewport()), grid_(grid) {
  setFrame(false);
  setContextMenuPolicy(Qt::NoContextMenu);
  setDragEnabled(false);
  setAcceptDrops(false);
  connect(this, &QLineEdit::textEdited, this,
          [this](const QString&) { Guarded([this] { grid_.OnEditorTextEdited(); }); });
}

bool InplaceEditor::IsGridKey(const QKeyEvent& event) {
  const bool ctrl = event.modifiers() & Qt::ControlModifier;
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return !ctrl;
    case Qt::Key_Insert:
      return !shift && !ctrl;  // Shift+Insert pastes, Ctrl+Insert copies
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
      return ctrl;
    default:
      return false;
  }
}

bool InplaceEditor::ChangesText(const QKeyEvent& event) {
  if (event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut) ||
      event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo) ||
      event.matches(QKeySequence::DeleteEndOfWord) ||
      event.matches(QKeySequence::DeleteStartOfWord)) {
    return true;
  }
  return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
}

void InplaceEditor::keyPressEvent(QKeyEvent* event) {
  Guarded([this, event] {
    if (IsGridKey(*event)) {
      grid_.HandleKey(event);
      return;
    }
    const QString typed = event->text();
    const bool printable =
        !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    if (printable) {
      if (!grid_.AcceptsText(typed)) {
        QApplication::beep();
        return;
      }
      if (!grid_.EnsureEditing()) return;
    } else if (ChangesText(*event)) {
      if (!grid_.EnsureEditing()) return;
    }
    QLineEdit::keyPressEvent(event);
  });
}

void InplaceEditor::inputMethodEvent(QInputMethodEvent* event) {
  Guarded([this, event] {
    const QString committed = event->commitString();
    if (!committed.isEmpty()) {
      if (!grid_.AcceptsText(committed)) {
        QApplication::beep();
        return;
      }
      if (!grid_.EnsureEditing()) return;
    }
    QLineEdit::inputMethodEvent(event);
  });
}

void InplaceEditor::focusOutEvent(QFocusEvent* event) {
  Guarded([this, event] {
    QLineEdit::focusOutEvent(event);
    grid_.FocusLeft(event->reason());
  });
}

}  // namespace ui::grid
