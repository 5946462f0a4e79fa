// The grid and the navigator on a small window of their own, bound to a
// client dataset read from a temporary file.

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "BrowsingHarness.h"
#include "ControlsFixture.h"
#include "TestMain.h"
#include "data/TClientDataSet.h"
#include "data/TField.h"
#include "ui/TButton.h"
#include "ui/TDBGrid.h"
#include "ui/TDBNavigator.h"
#include "ui/TForm.h"

using browsing_test::BoxRecorder;
using browsing_test::ControlsFixture;
using browsing_test::GridArea;
using data::TDataSetState;
using ui::TNavigateBtn;

// Qt Test carries the values of a data table in QVariants, so std::string must be a known metatype
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::string)

namespace {

// Keys go to the open editor when it has the focus and otherwise to the grid itself. The fallback
// also covers a window that is not active, where the application may report no focus widget at
// all.
QWidget* FocusTarget(ControlsFixture& f) {
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && f.grid->Widget()->isAncestorOf(focus)) return focus;
  return f.grid->Widget();
}

// The target is looked up anew for each key, since the key before may have opened or closed the
// editor.
void Key(ControlsFixture& f, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(FocusTarget(f), key, modifiers);
}

// Types character by character, each to whatever has the focus then (the
// first one opens the editor).
void Type(ControlsFixture& f, const QString& text) {
  for (QChar ch : text) QTest::keyClicks(FocusTarget(f), QString(ch));
}

// Reads the dataset's current record, not the one in some grid row, so the answer changes as the
// test moves about.
std::string Field(ControlsFixture& f, const char* name) {
  return f.dataSet->FieldByName(name).Text().bytes();
}

// A real click rather than a call into the dataset, so the button's own wiring is tested too. A
// disabled button ignores it, and the test then sees no change.
void Press(ControlsFixture& f, TNavigateBtn button) {
  QTest::mouseClick(f.navigator->Button(button), Qt::LeftButton);
}

}  // namespace

// Drives the grid, the navigator and the dataset together through keys and mouse, then checks each
// against the others. Qt Test runs the private slots in the order declared; a slot ending in _data
// is not a test but fills the table for the slot it is named after, which then runs once for each
// row. The tests build their own ControlsFixture, with its own file and folder, so none depends on
// what an earlier one left behind.
class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void closedLookAndNavigatorOff();
  void openShowsDefaultColumnsAtTopLeft();
  void storedFieldPropertiesShapeColumns();
  void numbersRightTextLeft();
  void navigatorEnabling_data();
  void navigatorEnabling();
  void typingEditsAndMovingPosts();
  void refusedCharacterChangesNothing();
  void unconvertibleTextKeepsEditorAndRecord();
  void insertionKeysAndCancelling();
  void tabMovesBetweenCellsAndInsertsPastTheEnd();
  void ctrlDeleteAsksFirst_data();
  void ctrlDeleteAsksFirst();
  void navigatorDeleteAsksFirst();
  void leavingDropsUnchangedNewRecordOnly();
  void titleClickChangesNothing();
  void columnDragsAreForgottenAtReopen();
  void scrollBarFollowsTheRecord();
  void pendingEditIsLostAtClose();
  void refreshFailsAndKeepsRecords();
  void forbiddenChangesAreRefused_data();
  void forbiddenChangesAreRefused();
  void navigatorMovesThroughRecords();
  void heldNextRepeatsUntilTheEnd();
  void mouseSelectsCellsAndWheelScrolls();
  void clickLeavingAnEditLandsOnTheClickedRecord_data();
  void clickLeavingAnEditLandsOnTheClickedRecord();
  void glyphResources();
  void navigatorButtonsForScreenReaders();
  void gridTableForScreenReaders();
};

// The fixture writes the file but leaves the dataset closed, so this look is the one before any
// open. The second half opens and closes, to show that nothing of the open state stays behind.
void ControlsTest::closedLookAndNavigatorOff() {
  ControlsFixture f;
  QCOMPARE(f.grid->ColumnCount(), 0);
  QCOMPARE(f.grid->SelectedIndex(), -1);
  QCOMPARE(browsing_test::EnabledPattern(*f.navigator), std::string("0000000000"));
  QCOMPARE(browsing_test::GridTable(*f.grid)->tableInterface()->rowCount(), 0);
  // No caption, no data, no glyph: nothing drawn in ink.
  const QImage closed = browsing_test::GrabViewport(*f.grid);
  QVERIFY(!browsing_test::HasInk(closed, closed.rect()));
  // Keys on the closed grid do nothing (and do not fail).
  BoxRecorder boxes;
  // One key each for moving, inserting, changing cell and typing. No box may appear and the
  // dataset must stay inactive.
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Insert, Qt::Key_Tab, Qt::Key_A}) Key(f, key);
  QCOMPARE(int(boxes.Boxes().size()), 0);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsInactive);
  // Closing again after an open gives the same look.
  f.Open();
  f.dataSet->Close();
  QCOMPARE(f.grid->ColumnCount(), 0);
  QCOMPARE(browsing_test::EnabledPattern(*f.navigator), std::string("0000000000"));
  // The rectangle of the first grab serves again, as HasInk clips it to the new image.
  QVERIFY(!browsing_test::HasInk(browsing_test::GrabViewport(*f.grid), closed.rect()));
}

// The columns must follow the dataset's fields one to one, with the first cell of the first record
// current and nothing scrolled.
void ControlsTest::openShowsDefaultColumnsAtTopLeft() {
  ControlsFixture f;
  f.Open();
  QCOMPARE(f.grid->ColumnCount(), 3);
  const char* names[] = {"t1", "name", "price"};
  const QFontMetrics cells(f.grid->Widget()->font());
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(f.grid->ColumnCaption(i).bytes(), std::string(names[i]));
    QCOMPARE(f.grid->ColumnField(i), &f.dataSet->Fields(i));
    // A column is as wide as its field's display width in digits, with up to 8 pixels to spare. A
    // display width of 10 and a digit of 7 pixels would allow 70 to 78. This holds here because
    // the captions t1, name and price are short.
    const int byCharacters = f.dataSet->Fields(i).DisplayWidth() * cells.horizontalAdvance('0');
    QVERIFY(f.grid->ColumnWidth(i) >= byCharacters);
    QVERIFY(f.grid->ColumnWidth(i) <= byCharacters + 8);
  }
  QCOMPARE(f.grid->SelectedIndex(), 0);
  QCOMPARE(f.grid->TopRow(), 0);
  QCOMPARE(f.dataSet->RecNo(), 1);
  QCOMPARE(GridArea(*f.grid).horizontalScrollBar()->value(), 0);
  QCOMPARE(browsing_test::CellText(*f.grid, 0, 0), Field(f, "t1"));
  QCOMPARE(browsing_test::IndicatorGlyphAt(*f.grid, 0), std::string("DBGARROW"));
  // The row below must show no glyph, which proves that the arrow marks the current record and is
  // not drawn in each row.
  QCOMPARE(browsing_test::IndicatorGlyphAt(*f.grid, 1), std::string(""));
}

// Hiding the second of three fields leaves two columns, so from there on column and field numbers
// differ: column 1 shows field 2, the price.
void ControlsTest::storedFieldPropertiesShapeColumns() {
  browsing_test::FileSpec fileSpec = browsing_test::SampleFile();
  fileSpec.fields[0].label = "A caption much wider than the field";
  fileSpec.fields[1].hidden = true;
  ControlsFixture f(fileSpec);
  f.Open();
  QCOMPARE(f.grid->ColumnCount(), 2);
  QCOMPARE(f.grid->ColumnCaption(0).bytes(), std::string(fileSpec.fields[0].label));
  QCOMPARE(f.grid->ColumnCaption(1).bytes(), std::string("price"));
  QCOMPARE(f.grid->ColumnField(1), &f.dataSet->Fields(2));
  // The caption, not the field's few characters, decides this width.
  const QFontMetrics titles(f.grid->TitleFont().ToQFont());
  // Measured with the title font, because the titles may be set in another font than the cells.
  QVERIFY(f.grid->ColumnWidth(0) >= titles.horizontalAdvance(fileSpec.fields[0].label));
}

// Alignment is judged from pixels: the text must leave ink in one half of its cell and none in the
// other. Row 0 holds 1, n1 and 0.5, texts short enough to stay within a half.
void ControlsTest::numbersRightTextLeft() {
  ControlsFixture f;
  f.Open();
  f.dataSet->Next();  // the current cell is drawn highlighted; look at a plain row
  const QImage image = browsing_test::GrabViewport(*f.grid);
  for (int column : {0, 1, 2}) {
    const QRect cell = browsing_test::CellRectInViewport(*f.grid, 0, column);
    // With an odd width the last pixel column belongs to neither half: 71 pixels give two halves
    // of 35.
    const QRect left(cell.left(), cell.top(), cell.width() / 2, cell.height());
    const QRect right(cell.left() + cell.width() / 2, cell.top(), cell.width() / 2, cell.height());
    const bool number = column != 1;
    QVERIFY2(browsing_test::HasInk(image, number ? right : left),
             qPrintable(QString::number(column)));
    QVERIFY2(!browsing_test::HasInk(image, number ? left : right),
             qPrintable(QString::number(column)));
  }
}

// Each pattern has one digit per button in the order given beside the column. "0011111001" means
// Next, Last, Insert, Delete, Edit and Refresh are on, while First, Prior, Post and Cancel are
// off.
void ControlsTest::navigatorEnabling_data() {
  QTest::addColumn<int>("records");
  QTest::addColumn<QString>("action");
  QTest::addColumn<std::string>(
      "pattern");  // First Prior Next Last Insert Delete Edit Post Cancel Refresh
  QTest::newRow("records, just opened") << 5 << "" << std::string("0011111001");
  // Next and Last are on even with a single record. Being on the only record is not yet the same
  // as having reached the end.
  QTest::newRow("one record, just opened") << 1 << "" << std::string("0011111001");
  // Without records there is nothing to move to or delete, but Insert, Edit and Refresh stay on.
  QTest::newRow("fields but no records") << 0 << "" << std::string("0000101001");
  QTest::newRow("after Last") << 5 << "last" << std::string("1100111001");
  QTest::newRow("editing") << 5 << "edit" << std::string("0011110111");
  QTest::newRow("inserting") << 5 << "insert" << std::string("1111110111");
}

// An empty action presses nothing and checks the state right after opening. The closing check then
// runs from browsing, editing and inserting alike, and from each all ten buttons must go off.
void ControlsTest::navigatorEnabling() {
  QFETCH(int, records);
  QFETCH(QString, action);
  QFETCH(std::string, pattern);
  ControlsFixture f(browsing_test::SampleFile(records));
  f.Open();
  if (action == "last") Press(f, TNavigateBtn::nbLast);
  if (action == "edit") Press(f, TNavigateBtn::nbEdit);
  if (action == "insert") Press(f, TNavigateBtn::nbInsert);
  QCOMPARE(browsing_test::EnabledPattern(*f.navigator), pattern);
  f.dataSet->Close();
  QCOMPARE(browsing_test::EnabledPattern(*f.navigator), std::string("0000000000"));
}

void ControlsTest::typingEditsAndMovingPosts() {
  ControlsFixture f;
  f.Open();
  // Read before typing, to show later that the text went into the record being left and not into
  // the one moved to.
  const std::string second = browsing_test::CellText(*f.grid, 1, 0);
  Type(f, "42");
  QCOMPARE(f.dataSet->State(), TDataSetState::dsEdit);
  QVERIFY(f.grid->EditorMode());
  QCOMPARE(browsing_test::GridEditor(*f.grid)->text(), QString("42"));
  QCOMPARE(browsing_test::IndicatorGlyphAt(*f.grid, 0), std::string("DBEDIT"));
  // The same pattern as after the Edit button: typing puts the dataset into the same state.
  QCOMPARE(browsing_test::EnabledPattern(*f.navigator), std::string("0011110111"));
  Key(f, Qt::Key_Down);  // moving to another record posts
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QVERIFY(!f.grid->EditorMode());
  QCOMPARE(f.dataSet->RecNo(), 2);
  QCOMPARE(browsing_test::CellText(*f.grid, 0, 0), std::string("42"));
  QCOMPARE(browsing_test::CellText(*f.grid, 1, 0), second);
  QCOMPARE(browsing_test::IndicatorGlyphAt(*f.grid, 1), std::string("DBGARROW"));
  // On record 2 of 5 there are records on both sides, so all but Post and Cancel are on.
  QCOMPARE(browsing_test::EnabledPattern(*f.navigator), std::string("1111111001"));
  // The post button writes the editor's text too.
  Type(f, "7");
  // Posting by button does not move, so the dataset is still on record 2 and Field reads the value
  // just written.
  Press(f, TNavigateBtn::nbPost);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(Field(f, "t1"), std::string("7"));
}

// A refused character is stopped at two places: before the editor opens, where the dataset must
// not even start an edit, and inside the open editor. Neither shows a box, unlike a text that
// fails to convert.
void ControlsTest::refusedCharacterChangesNothing() {
  ControlsFixture f;
  f.Open();
  BoxRecorder boxes;
  const std::string before = Field(f, "t1");
  Type(f, "x");  // a letter in a number field
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QVERIFY(!f.grid->EditorMode());
  QCOMPARE(int(boxes.Boxes().size()), 0);
  // The 5 opens the editor and starts an edit; the x that follows is dropped, so only "5" is left.
  Type(f, "5x");  // refused inside the editor as well
  QCOMPARE(browsing_test::GridEditor(*f.grid)->text(), QString("5"));
  QCOMPARE(int(boxes.Boxes().size()), 0);
  // Escape gives up the edit begun by the 5, and the field has its old value again.
  Key(f, Qt::Key_Escape);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(Field(f, "t1"), before);
}

// The characters of "1-2" each pass the check made while typing, so the text fails only when it
// has to become a number. Any attempt to leave must then show one box and keep the record, the
// cell, the edit and the typed text.
void ControlsTest::unconvertibleTextKeepsEditorAndRecord() {
  ControlsFixture f;
  f.Open();
  BoxRecorder boxes;
  const std::string before = Field(f, "t1");
  Type(f, "1-2");  // every character is one a number may hold; the text is no number
  // Down tries to leave the record and Tab only the cell; both need the text converted first. As
  // neither gets away, the second key starts from the same state as the first.
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Tab}) {
    Key(f, key);
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(boxes.Boxes()[0].icon, ui::TMsgIcon::Stop);
    QVERIFY(!boxes.Boxes()[0].text.empty());
    // Cleared in each round, so that a count of 1 means one box per attempt.
    boxes.Clear();
    QCOMPARE(f.dataSet->RecNo(), 1);
    QCOMPARE(f.grid->SelectedIndex(), 0);
    QCOMPARE(f.dataSet->State(), TDataSetState::dsEdit);
    QVERIFY(f.grid->EditorMode());
    QCOMPARE(browsing_test::GridEditor(*f.grid)->text(), QString("1-2"));
  }
  Press(f, TNavigateBtn::nbPost);  // the post that needs the text fails the same way
  QCOMPARE(int(boxes.Boxes().size()), 1);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsEdit);
  // Cancelling needs no conversion, so Escape is the way out with a text that cannot be stored.
  Key(f, Qt::Key_Escape);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(Field(f, "t1"), before);
}

void ControlsTest::insertionKeysAndCancelling() {
  ControlsFixture f;
  f.Open();
  const int count = f.dataSet->RecordCount();
  Key(f, Qt::Key_Insert);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsInsert);
  // The new record takes the place of the current one, row 0, and pushes the others down.
  QCOMPARE(browsing_test::IndicatorGlyphAt(*f.grid, 0), std::string("DBINSERT"));
  QCOMPARE(browsing_test::CellText(*f.grid, 0, 0), std::string(""));
  Key(f, Qt::Key_Escape);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(f.dataSet->RecordCount(), count);

  // Down on the last record appends; Up from the unchanged new record drops it.
  Key(f, Qt::Key_End, Qt::ControlModifier);
  // The first Down on the last record may only discover the end, and the second then appends. The
  // loop accepts either and stops as soon as there is a new record, so it cannot go past it.
  for (int i = 0; i < 2 && f.dataSet->State() != TDataSetState::dsInsert; ++i) Key(f, Qt::Key_Down);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsInsert);
  // Rows count from 0, so with five records in rows 0 to 4 the appended one is row 5, which is
  // `count`.
  QCOMPARE(browsing_test::IndicatorGlyphAt(*f.grid, count), std::string("DBINSERT"));
  Key(f, Qt::Key_Up);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(f.dataSet->RecordCount(), count);
  // Up from the dropped record must arrive on the last record, not on the one before it.
  QCOMPARE(f.dataSet->RecNo(), count);

  // A typed new record is posted by moving away from it.
  Key(f, Qt::Key_Insert);
  // Typing is what makes the difference: the same Up that dropped the untouched record above now
  // posts this one, and five records become six.
  Type(f, "99");
  Key(f, Qt::Key_Up);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(f.dataSet->RecordCount(), count + 1);
}

// Tab walks through the cells in reading order and goes on to the next record after the last cell.
// It appends a record when there is none left.
void ControlsTest::tabMovesBetweenCellsAndInsertsPastTheEnd() {
  ControlsFixture f;
  f.Open();
  Key(f, Qt::Key_Tab);
  QCOMPARE(f.grid->SelectedIndex(), 1);
  // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so the test sends just that.
  Key(f, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(f.grid->SelectedIndex(), 0);
  QVERIFY(f.grid->Widget()->hasFocus());  // Tab stays inside the grid
  // Tab from the last cell of a record goes to the next record's first cell.
  Key(f, Qt::Key_End);
  QCOMPARE(f.grid->SelectedIndex(), 2);
  Key(f, Qt::Key_Tab);
  QCOMPARE(f.dataSet->RecNo(), 2);
  QCOMPARE(f.grid->SelectedIndex(), 0);
  // Past the last cell of the last record: a new record.
  Key(f, Qt::Key_End, Qt::ControlModifier);
  Key(f, Qt::Key_End);
  const int count = f.dataSet->RecordCount();
  Key(f, Qt::Key_Tab);
  // After jumping to the last record the end may not be known yet, so one Tab can be spent on
  // finding it. In that case the walk to the last cell is repeated once.
  if (f.dataSet->State() != TDataSetState::dsInsert) {
    Key(f, Qt::Key_End);  // the first Tab only reached the end
    Key(f, Qt::Key_Tab);
  }
  QCOMPARE(f.dataSet->State(), TDataSetState::dsInsert);
  QCOMPARE(f.grid->SelectedIndex(), 0);
  // The row of the new record already counts in the view although it has not been posted.
  QCOMPARE(f.dataSet->ViewRowCount(), count + 1);
}

void ControlsTest::ctrlDeleteAsksFirst_data() {
  QTest::addColumn<bool>("answerOk");
  QTest::newRow("OK deletes") << true;
  QTest::newRow("Cancel keeps") << false;
}

// Both answers run the same steps, so the two rows of the table differ only in what must happen
// after the box.
void ControlsTest::ctrlDeleteAsksFirst() {
  QFETCH(bool, answerOk);
  ControlsFixture f;
  f.Open();
  BoxRecorder boxes;
  boxes.Answer(answerOk ? ui::TMsgResult::Ok : ui::TMsgResult::Cancel);
  const int count = f.dataSet->RecordCount();
  // The names differ from record to record, so this text tells which record is current.
  const std::string first = Field(f, "name");
  Key(f, Qt::Key_Delete, Qt::ControlModifier);
  QCOMPARE(int(boxes.Boxes().size()), 1);
  const ui::MessageBoxRequest& box = boxes.Boxes()[0];
  QCOMPARE(box.text.bytes(), std::string("Delete record?"));
  QCOMPARE(box.caption.bytes(), std::string("Confirm"));
  QCOMPARE(box.icon, ui::TMsgIcon::Question);
  QCOMPARE(box.buttons, ui::TMsgButtons::OkCancel);
  QCOMPARE(f.dataSet->RecordCount(), answerOk ? count - 1 : count);
  // One check for both answers: after OK the next record, n2, has become current and the names
  // differ; after Cancel n1 is still there.
  QCOMPARE(Field(f, "name") == first, !answerOk);
}

void ControlsTest::navigatorDeleteAsksFirst() {
  ControlsFixture f;
  f.Open();
  BoxRecorder boxes;
  const int count = f.dataSet->RecordCount();
  // The Cancel has to be queued, because the recorder answers OK when its queue is empty and the
  // record would be gone.
  boxes.Answer(ui::TMsgResult::Cancel);
  Press(f, TNavigateBtn::nbDelete);
  QCOMPARE(f.dataSet->RecordCount(), count);
  boxes.Answer(ui::TMsgResult::Ok);
  Press(f, TNavigateBtn::nbDelete);
  QCOMPARE(f.dataSet->RecordCount(), count - 1);
  // Two texts for two presses: the button asks each time, and asks once.
  QCOMPARE(boxes.Texts(), std::vector<std::string>(2, "Delete record?"));
}

void ControlsTest::leavingDropsUnchangedNewRecordOnly() {
  ControlsFixture f;
  f.Open();
  // Focus events are delivered only in an active window. Without this wait the grid might not
  // notice that the focus left it.
  QVERIFY(QTest::qWaitForWindowActive(f.form->Widget()));
  QVERIFY(f.grid->Widget()->hasFocus());
  const int count = f.dataSet->RecordCount();
  Key(f, Qt::Key_Insert);
  f.button->Widget()->setFocus(Qt::TabFocusReason);
  // The untouched record is dropped as soon as the focus goes, with no key or post.
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(f.dataSet->RecordCount(), count);

  // A changed new record stays, and the editor's text reaches its field.
  f.grid->Widget()->setFocus(Qt::TabFocusReason);
  Key(f, Qt::Key_Insert);
  Type(f, "8");
  f.button->Widget()->setFocus(Qt::TabFocusReason);
  // Losing the focus does not post: the dataset is still inserting, yet the field already has the
  // 8 that was typed in the editor.
  QCOMPARE(f.dataSet->State(), TDataSetState::dsInsert);
  QCOMPARE(Field(f, "t1"), std::string("8"));
}

// The t1 values are stored out of order, as 1, 3, 5, 2, 4, so a click that sorted the records
// would change the texts of column 0. Starting on record 2 also shows up a click that jumps back
// to the first record.
void ControlsTest::titleClickChangesNothing() {
  ControlsFixture f;
  f.Open();
  Key(f, Qt::Key_Down);
  const std::vector<std::string> before = browsing_test::ColumnTexts(*f.grid, 0);
  const int widths[] = {f.grid->ColumnWidth(0), f.grid->ColumnWidth(1), f.grid->ColumnWidth(2)};
  QWidget* viewport = GridArea(*f.grid).viewport();
  for (int column = 0; column < 3; ++column) {
    // The middle of a title is clicked, well away from the edges where a press would resize the
    // column.
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      browsing_test::TitleRectInViewport(*f.grid, column).center());
  }
  QCOMPARE(browsing_test::ColumnTexts(*f.grid, 0), before);
  QCOMPARE(f.dataSet->RecNo(), 2);
  QCOMPARE(f.grid->SelectedIndex(), 0);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  for (int column = 0; column < 3; ++column) QCOMPARE(f.grid->ColumnWidth(column), widths[column]);
  QCOMPARE(f.grid->ColumnCaption(0).bytes(), std::string("t1"));
}

// Resizing and moving both work on the open grid but belong to that opening only: Reopen must
// rebuild the columns in field order and with their first widths.
void ControlsTest::columnDragsAreForgottenAtReopen() {
  ControlsFixture f;
  f.Open();
  QWidget* viewport = GridArea(*f.grid).viewport();
  const int width = f.grid->ColumnWidth(0);
  // Widen the first column by dragging its title's right edge.
  const QRect title = browsing_test::TitleRectInViewport(*f.grid, 0);
  // QRect::right() is the last pixel inside the title, so + 1 is the border between the two
  // columns.
  const QPoint edge(title.right() + 1, title.center().y());
  QTest::mousePress(viewport, Qt::LeftButton, {}, edge);
  QTest::mouseMove(viewport, edge + QPoint(40, 0));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, edge + QPoint(40, 0));
  QCOMPARE(f.grid->ColumnWidth(0), width + 40);
  // Move the "price" column to the front by dragging its title.
  const QPoint from = browsing_test::TitleRectInViewport(*f.grid, 2).center();
  const QPoint to = browsing_test::TitleRectInViewport(*f.grid, 0).center();
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  // A small move first and then the jump to the target, so the grid sees a drag begin on the title
  // that was pressed.
  QTest::mouseMove(viewport, from - QPoint(20, 0));
  QTest::mouseMove(viewport, to);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  QCOMPARE(f.grid->ColumnCaption(0).bytes(), std::string("price"));
  QCOMPARE(f.grid->ColumnCaption(1).bytes(), std::string("t1"));
  QCOMPARE(browsing_test::CellText(*f.grid, 0, 0), Field(f, "price"));
  // Moves away from the first cell and the first record; otherwise the checks after Reopen would
  // pass without any reset.
  Key(f, Qt::Key_Tab);
  Key(f, Qt::Key_Down);
  f.Reopen();
  for (int column = 0; column < 3; ++column) {
    QCOMPARE(f.grid->ColumnCaption(column).bytes(), f.dataSet->Fields(column).FieldName().bytes());
  }
  QCOMPARE(f.grid->ColumnWidth(0), width);
  QCOMPARE(f.grid->SelectedIndex(), 0);
  QCOMPARE(f.dataSet->RecNo(), 1);
}

// The bar counts records and not pixels: its value is the record number less 1, so 1000 records
// give the range 0 to 999.
void ControlsTest::scrollBarFollowsTheRecord() {
  ControlsFixture f(browsing_test::SampleFile(1000));
  f.Open();
  QScrollBar* bar = GridArea(*f.grid).verticalScrollBar();
  QCOMPARE(bar->maximum(), 999);
  QCOMPARE(bar->value(), 0);
  // The bar is on screen, not just ranged: more records than fit (the
  // scroll area shows its bars from a queued call).
  QTRY_VERIFY(bar->isVisibleTo(f.form->Widget()));
  // triggerAction acts as the user's own scrolling does, while setValue would only set the number.
  // The current record must go along with the bar.
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(f.dataSet->RecNo(), 1000);
  QCOMPARE(bar->value(), 999);
  const int top = f.grid->TopRow();
  QVERIFY(top > 0);
  QVERIFY(!browsing_test::CellRectInViewport(*f.grid, 999, 0).isEmpty());
  Key(f, Qt::Key_PageUp);
  QVERIFY(f.dataSet->RecNo() < 1000);
  // The other direction: a key moves the record and the bar has to follow.
  QCOMPARE(bar->value(), f.dataSet->RecNo() - 1);
  Key(f, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(f.dataSet->RecNo(), 1);
  QCOMPARE(f.grid->TopRow(), 0);
  QCOMPARE(bar->value(), 0);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // Starting from record 1, a page step of 20 would arrive on record 21.
  QCOMPARE(f.dataSet->RecNo(), 1 + bar->pageStep());
}

void ControlsTest::pendingEditIsLostAtClose() {
  ControlsFixture f;
  f.Open();
  // Read while nothing is pending; it serves for both the grid's record and the one in the file.
  const std::string before = Field(f, "t1");
  Type(f, "31");
  f.Reopen();
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QVERIFY(!f.grid->EditorMode());
  QCOMPARE(Field(f, "t1"), before);
  // The first text of the record is t1. Reading the file itself shows that the 31 was not saved on
  // the way out either.
  QCOMPARE(browsing_test::ReadRecordFromFile(f.path, 1)[0], before);
}

// The dataset has a file but no provider to fetch from, so a refresh cannot succeed. It must fail
// with a message and leave the records, the position and the posted edit alone.
void ControlsTest::refreshFailsAndKeepsRecords() {
  ControlsFixture f;
  f.Open();
  BoxRecorder boxes;
  Key(f, Qt::Key_Down);
  const std::vector<std::string> rows = browsing_test::ColumnTexts(*f.grid, 1);
  Press(f, TNavigateBtn::nbRefresh);
  // The second refresh takes another path: posting the 12 leaves a change in the log, so it stops
  // at the unapplied update before it gets to the missing provider.
  Type(f, "12");  // a pending edit is posted by the refresh first
  Press(f, TNavigateBtn::nbRefresh);
  QCOMPARE(boxes.Texts(), (std::vector<std::string>{
                              "ClientDataSet1: Missing data provider or data packet.",
                              "ClientDataSet1: Must apply updates before refreshing data."}));
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(f.dataSet->RecNo(), 2);
  QCOMPARE(Field(f, "t1"), std::string("12"));
  // Column 1 holds the names, which the typing in t1 does not touch, so they can be compared as a
  // whole.
  QCOMPARE(browsing_test::ColumnTexts(*f.grid, 1), rows);
}

// Each row names a parameter stored in the dataset file, one way to attempt the change it forbids,
// and the message expected. Edits and inserts are tried by button and by key, as both ways must be
// refused.
void ControlsTest::forbiddenChangesAreRefused_data() {
  QTest::addColumn<QString>("param");
  QTest::addColumn<QString>("action");
  QTest::addColumn<std::string>("message");
  const std::string prefix = "ClientDataSet1: ";
  QTest::newRow("edit button") << "DISABLE_EDITS"
                               << "edit" << prefix + "Modifications are not allowed.";
  QTest::newRow("typing") << "DISABLE_EDITS"
                          << "type" << prefix + "Modifications are not allowed.";
  QTest::newRow("insert button") << "DISABLE_INSERTS"
                                 << "insert" << prefix + "Inserts are not allowed.";
  QTest::newRow("Insert key") << "DISABLE_INSERTS"
                              << "key" << prefix + "Inserts are not allowed.";
  QTest::newRow("delete button") << "DISABLE_DELETES"
                                 << "delete" << prefix + "Deletes are not allowed.";
}

void ControlsTest::forbiddenChangesAreRefused() {
  QFETCH(QString, param);
  QFETCH(QString, action);
  QFETCH(std::string, message);
  browsing_test::FileSpec fileSpec = browsing_test::SampleFile();
  // trueParams stores plain pointers, so these bytes need a variable that lives until the fixture
  // has written the file.
  const QByteArray name = param.toLatin1();
  fileSpec.trueParams = {name.constData()};
  ControlsFixture f(fileSpec);
  f.Open();
  // The buttons look the same as for a file without restrictions. The refusal comes only when the
  // change is tried.
  QCOMPARE(browsing_test::EnabledPattern(*f.navigator), std::string("0011111001"));
  BoxRecorder boxes;
  if (action == "edit") Press(f, TNavigateBtn::nbEdit);
  if (action == "type") Type(f, "3");
  if (action == "insert") Press(f, TNavigateBtn::nbInsert);
  if (action == "key") Key(f, Qt::Key_Insert);
  if (action == "delete") Press(f, TNavigateBtn::nbDelete);
  const std::vector<std::string> texts = boxes.Texts();
  // Only the last box is compared, because a delete asks for confirmation first. The recorder
  // answers that with OK, and the refusal follows.
  QCOMPARE(texts.back(), message);
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(f.dataSet->RecordCount(), 5);
  QVERIFY(!f.grid->EditorMode());
}

void ControlsTest::navigatorMovesThroughRecords() {
  ControlsFixture f;
  f.Open();
  // Each step gives the button and the record it must reach from the step before: 1 to 2, on to 5,
  // back to 4, then 1 and 2 again.
  const std::pair<TNavigateBtn, int> steps[] = {
      {TNavigateBtn::nbNext, 2},  {TNavigateBtn::nbLast, 5}, {TNavigateBtn::nbPrior, 4},
      {TNavigateBtn::nbFirst, 1}, {TNavigateBtn::nbNext, 2},
  };
  for (const auto& [button, recNo] : steps) {
    Press(f, button);
    QCOMPARE(f.dataSet->RecNo(), recNo);
    // Records count from 1, the scroll bar and the rows from 0: on record 5 the bar is at 4 and
    // the arrow is in row 4.
    QCOMPARE(GridArea(*f.grid).verticalScrollBar()->value(), recNo - 1);
    QCOMPARE(browsing_test::IndicatorGlyphAt(*f.grid, recNo - 1), std::string("DBGARROW"));
  }
}

void ControlsTest::heldNextRepeatsUntilTheEnd() {
  // The first repeat comes after 400 ms, then one each 100 ms; held here
  // with a tenth of both, so that the test does not wait on them.
  const auto repeatFast = [](QAbstractButton* button) {
    button->setAutoRepeatDelay(40);
    button->setAutoRepeatInterval(10);
  };
  ControlsFixture f(browsing_test::SampleFile(1000));
  f.Open();
  QAbstractButton* next = f.navigator->Button(TNavigateBtn::nbNext);
  // The real times are checked before they are shortened, as they could not be seen afterwards.
  QCOMPARE(next->autoRepeatDelay(), 400);
  QCOMPARE(next->autoRepeatInterval(), 100);
  repeatFast(next);
  QTest::mousePress(next, Qt::LeftButton);
  // From record 1 this takes three moves, more than one click could make. The long limit matters
  // only on a slow machine, since the wait ends as soon as the record is reached.
  QTRY_VERIFY_WITH_TIMEOUT(f.dataSet->RecNo() >= 4, 10000);
  QTest::mouseRelease(next, Qt::LeftButton);
  // Read after the release, which may itself count as a click and move once more.
  const int reached = f.dataSet->RecNo();
  QTest::qWait(100);                      // ten intervals
  QCOMPARE(f.dataSet->RecNo(), reached);  // released: no more moves
  // Held at the end, the button turns itself off and the repeat stops.
  ControlsFixture small(browsing_test::SampleFile(3));
  small.Open();
  next = small.navigator->Button(TNavigateBtn::nbNext);
  repeatFast(next);
  QTest::mousePress(next, Qt::LeftButton);
  // With three records the repeats run into the end within a few intervals. No release is sent, so
  // the button must stop by being disabled.
  QTRY_VERIFY_WITH_TIMEOUT(!next->isEnabled(), 10000);
  QTest::qWait(100);
  QCOMPARE(small.dataSet->RecNo(), 3);
  // Qt lifts a button that is disabled while pressed, so it does not look held.
  QVERIFY(!next->isDown());
}

void ControlsTest::mouseSelectsCellsAndWheelScrolls() {
  ControlsFixture f(browsing_test::SampleFile(100));
  f.Open();
  QWidget* viewport = GridArea(*f.grid).viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {},
                    browsing_test::CellRectInViewport(*f.grid, 3, 1).center());
  // Row 3 is the fourth record. This first click only selects the cell.
  QCOMPARE(f.dataSet->RecNo(), 4);
  QCOMPARE(f.grid->SelectedIndex(), 1);
  QVERIFY(!f.grid->EditorMode());
  // A click on the current cell opens its editor, showing the field's text.
  QTest::mouseClick(viewport, Qt::LeftButton, {},
                    browsing_test::CellRectInViewport(*f.grid, 3, 1).center());
  QVERIFY(f.grid->EditorMode());
  QCOMPARE(browsing_test::GridEditor(*f.grid)->text().toStdString(), Field(f, "name"));
  // An open editor alone is not an edit, so looking at a field this way does not lock the dataset
  // into dsEdit.
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);  // no edit until a change
  const QPoint middle = viewport->rect().center();
  // An angle of 120 is one notch of the wheel, and negative means towards the user. With 3 lines
  // per notch the dataset goes from record 4 to 7.
  QWheelEvent down(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &down);
  QCOMPARE(f.dataSet->RecNo(), 4 + QApplication::wheelScrollLines());
  QVERIFY(!f.grid->EditorMode());
}

// The table crosses ways of leaving a record open with rows to click. "insert" and "edit" leave
// the record untouched, and "typed" puts a 9 into t1.
void ControlsTest::clickLeavingAnEditLandsOnTheClickedRecord_data() {
  QTest::addColumn<QString>("index");
  QTest::addColumn<QString>("start");  // how the record is left open
  QTest::addColumn<int>("clickedRow");
  QTest::newRow("unchanged new record, row below") << ""
                                                   << "insert" << 3;
  QTest::newRow("unchanged new record, row above") << ""
                                                   << "insert" << 0;
  QTest::newRow("changed new record") << ""
                                      << "insert typed" << 3;
  QTest::newRow("changed record") << ""
                                  << "typed" << 4;
  QTest::newRow("unchanged edit") << ""
                                  << "edit" << 4;
  QTest::newRow("ordered, record moves down") << "t1"
                                              << "typed" << 2;
  QTest::newRow("ordered, new record lands above") << "t1"
                                                   << "insert typed" << 6;
}

// Leaving the open record may drop it, post it or sort it elsewhere, and any of these can shift
// the rows under the pointer. The click must still end on the record that was visible there.
// Ordered by t1, the second row is n8 with t1 2; a 9 sends it further down, so n3, clicked in row
// 2, moves up to row 1 and must be the current record.
void ControlsTest::clickLeavingAnEditLandsOnTheClickedRecord() {
  QFETCH(QString, index);
  QFETCH(QString, start);
  QFETCH(int, clickedRow);
  ControlsFixture f(browsing_test::SampleFile(12));
  f.dataSet->SetIndexFieldNames(index.toStdString());
  f.Open();
  Key(f, Qt::Key_Down);
  if (start.startsWith("insert")) Key(f, Qt::Key_Insert);
  if (start == "edit") Press(f, TNavigateBtn::nbEdit);
  if (start.endsWith("typed")) Type(f, "9");  // t1 9 sorts after the first rows
  // Read after the edit has begun and just before the click, since it has to be the text on screen
  // at that moment. No two stored names are alike, so the name identifies the record.
  const std::string wanted = browsing_test::CellText(*f.grid, clickedRow, 1);
  QTest::mouseClick(GridArea(*f.grid).viewport(), Qt::LeftButton, {},
                    browsing_test::CellRectInViewport(*f.grid, clickedRow, 1).center());
  QCOMPARE(f.dataSet->State(), TDataSetState::dsBrowse);
  QCOMPARE(Field(f, "name"), wanted);
}

void ControlsTest::glyphResources() {
  ControlsFixture f;  // the controls register the resources they draw from
  // QPixmap gives a null pixmap for a missing resource instead of failing, so each one is checked,
  // with its name as the message.
  for (const char* name : {"DBGARROW", "DBEDIT", "DBINSERT", "DBMULTIDOT", "DBMULTIARROW"}) {
    QVERIFY2(!QPixmap(QString(":/browsing/") + name).isNull(), name);
  }
  for (const char* name : {"DBN_FIRST", "DBN_PRIOR", "DBN_NEXT", "DBN_LAST", "DBN_INSERT",
                           "DBN_DELETE", "DBN_EDIT", "DBN_POST", "DBN_CANCEL", "DBN_REFRESH"}) {
    // The normal image and, to its right, the disabled one.
    const QImage bitmap = QPixmap(QString(":/browsing/") + name).toImage();
    QVERIFY2(!bitmap.isNull(), name);
    // Two square images side by side: a bitmap of 32 by 16 holds the normal one at x 0 to 15 and
    // the disabled one at x 16 to 31.
    QCOMPARE(bitmap.width(), 2 * bitmap.height());
    const QImage normal = bitmap.copy(0, 0, bitmap.height(), bitmap.height());
    const QImage disabled = bitmap.copy(bitmap.height(), 0, bitmap.height(), bitmap.height());
    // An image counts as drawn when at least one pixel is not fully transparent.
    auto drawn = [](const QImage& image) {
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (qAlpha(image.pixel(x, y)) != 0) return true;
        }
      }
      return false;
    };
    QVERIFY2(drawn(normal) && drawn(disabled), name);
    // The two halves must differ, or a user could not see that a button is off.
    QVERIFY2(normal != disabled, name);
  }
}

void ControlsTest::navigatorButtonsForScreenReaders() {
  ControlsFixture f;
  const char* names[] = {"First",  "Prior", "Next", "Last",   "Insert",
                         "Delete", "Edit",  "Post", "Cancel", "Refresh"};
  const char* descriptions[] = {"Go to the first record",
                                "Go to the previous record",
                                "Go to the next record",
                                "Go to the last record",
                                "Insert a new record",
                                "Delete the current record",
                                "Edit the current record",
                                "Post the changes to the record",
                                "Cancel the changes to the record",
                                "Refresh the records"};
  f.Open();
  // Starts at -1 so that the first button may begin at x 0.
  int previousRight = -1;
  for (int i = 0; i < ui::kNavigateButtonCount; ++i) {
    QAbstractButton* button = f.navigator->Button(static_cast<TNavigateBtn>(i));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QString(names[i]));
    QCOMPARE(iface->text(QAccessible::Description), QString(descriptions[i]));
    QCOMPARE(iface->state().disabled, !button->isEnabled());
    // A click on a button then leaves the keyboard focus in the grid, where the user goes on
    // typing.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->toolTip().isEmpty());
    QVERIFY(!static_cast<QPushButton*>(button)->isFlat());
    // Left to right, equal widths, together filling the bar but for the rest of a division.
    QVERIFY(button->geometry().left() > previousRight);
    // Whole-number division: a bar of 245 pixels gives ten buttons of 24 and leaves 5 pixels over.
    QCOMPARE(button->width(), f.navigator->Widget()->width() / ui::kNavigateButtonCount);
    previousRight = button->geometry().right();
  }
  QVERIFY(f.navigator->Button(TNavigateBtn::nbPrior)->autoRepeat());
  QVERIFY(f.navigator->Button(TNavigateBtn::nbNext)->autoRepeat());
  // Last stands for the buttons that must not repeat; holding it down would have nothing more to
  // do.
  QVERIFY(!f.navigator->Button(TNavigateBtn::nbLast)->autoRepeat());
}

// The accessible table is what the other tests read the grid through, so its counts, texts and
// current cell are checked here directly.
void ControlsTest::gridTableForScreenReaders() {
  ControlsFixture f;
  f.Open();
  QAccessibleInterface* table = browsing_test::GridTable(*f.grid);
  QCOMPARE(table->role(), QAccessible::Table);
  QAccessibleTableInterface* cells = table->tableInterface();
  QVERIFY(cells != nullptr);
  QCOMPARE(cells->rowCount(), 5);
  QCOMPARE(cells->columnCount(), 3);
  QCOMPARE(cells->columnDescription(1), QString("name"));
  QCOMPARE(browsing_test::TitleRectInViewport(*f.grid, 1).isEmpty(), false);
  QCOMPARE(browsing_test::CellText(*f.grid, 2, 1), std::string("n3"));
  Key(f, Qt::Key_Down);
  Key(f, Qt::Key_Tab);
  // Down and Tab have led to row 1, column 1, so the focused child must be that cell, with the
  // text n2.
  QAccessibleInterface* current = table->focusChild();
  QVERIFY(current != nullptr);
  QCOMPARE(current->tableCellInterface()->rowIndex(), 1);
  QCOMPARE(current->tableCellInterface()->columnIndex(), 1);
  QCOMPARE(current->text(QAccessible::Name), QString("n2"));
  QVERIFY(current->state().selected);
  QCOMPARE(cells->selectedCellCount(), 1);
  f.dataSet->Close();
  // The interface fetched while the dataset was open is asked again: it must answer for the grid
  // as it is now, with no rows or columns.
  QCOMPARE(cells->rowCount(), 0);
  QCOMPARE(cells->columnCount(), 0);
}

// The command line is passed on to the test run, and its result becomes the exit code of the
// program.
int main(int argc, char** argv) { return browsing_test::RunTests<ControlsTest>(argc, argv); }

#include "ControlsTest.moc"
