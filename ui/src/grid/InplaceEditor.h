#pragma once
// The in-place editor: a frameless line edit over the current cell. It
// refuses characters its field does not accept (with a beep), starts the
// dataset's edit on the first change, and hands the grid's own keys (moves,
// Tab, Esc, Insert, Ctrl+Delete) back to the grid.

#include <QLineEdit>

namespace ui::grid {

class GridView;

class InplaceEditor : public QLineEdit {
 public:
  explicit InplaceEditor(GridView& grid);

  GridView& Grid() const { return grid_; }
  // The caret's rectangle in the editor's coordinates.
  QRect CaretRect() const { return cursorRect(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  // True when `event` would change the text.
  static bool ChangesText(const QKeyEvent& event);

  GridView& grid_;
};

}  // namespace ui::grid
