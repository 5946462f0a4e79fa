/*
 * Filters what reaches the line edit lying over the current cell. A key is offered to the grid's
 * HandleKey first; a printable one must then pass AcceptsText, and any key about to change the
 * text needs EnsureEditing to succeed before QLineEdit sees it. Committed input-method text passes
 * the same two checks. A lost focus is reported to the grid after QLineEdit has dealt with it.
 */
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
  // textEdited, unlike textChanged, stays silent on setText, so text loaded by the program is not
  // reported as an edit.
  connect(this, &QLineEdit::textEdited, this,
          [this](const QString&) { Guarded([this] { grid_.OnEditorTextEdited(); }); });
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
    if (grid_.HandleKey(*event, true)) return;
    const QString typed = event->text();
    // Backspace arrives with the text "\b", which is not printable, so it falls through to
    // ChangesText.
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
    // An empty commit string means nothing is being entered yet, so composing alone starts no
    // edit.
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
