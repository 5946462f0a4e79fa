// The browsing controls inside the program's real window: Form1 built from
// its stored layout, its dataset pointed at a file in a temporary folder,
// and the two command buttons clicked as the user clicks them.

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "BrowsingHarness.h"
#include "TestMain.h"
#include "Unit1.h"
#include "data/TField.h"

using browsing_test::BoxRecorder;
using browsing_test::CellText;
using browsing_test::ColumnTexts;
using browsing_test::EnabledPattern;
using browsing_test::IndicatorGlyphAt;
using data::TDataSetState;
using ui::TNavigateBtn;

// Drives the program's window with synthesized mouse clicks and key presses, then checks the grid,
// the navigator, the dataset's state and the file on disk. A test builds a FormFixture, which
// writes a file, creates the global Form1 and points its still closed dataset at that file. A
// click on Button1 opens the records in file order, a click on Button2 opens them ordered by t1,
// and further presses act on the opened records. Form1 is shared by the whole program, so one
// fixture must be gone before the next is built. The metatype declared here lets the
// forbiddenChanges table carry std::string values.
Q_DECLARE_METATYPE(std::string)

namespace {

// One digit per navigator button, 1 for enabled, in the order first, prior, next, last, insert,
// delete, edit, post, cancel, refresh.
constexpr const char* kAllOff = "0000000000";
// On the first of several records there is nowhere to go back to, so first and prior are 0; post
// and cancel are 0 because no edit is in progress.
constexpr const char* kJustOpened = "0011111001";

// Form1 shown, its dataset bound to `fileSpec` written into a fresh folder.
class FormFixture {
 public:
  explicit FormFixture(const browsing_test::FileSpec& fileSpec = browsing_test::SampleFile(12)) {
    path = folder_.filePath("xxx.cds").toStdString();
    browsing_test::WriteDataSetFile(path, fileSpec);
    Form1 = new TForm1(nullptr);
    Form1->Show();  // FormShow binds the program's folder; the test then moves it
    Form1->ClientDataSet1->SetFileName(path);
    // Key events go to the widget that has the focus, and Qt reports a focus widget only while one
    // of its windows is active, so the tests wait here until the window is.
    Form1->Widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1->Widget()));
  }
  ~FormFixture() {
    // The form is deleted in the destructor's body, before the member folder_ removes the folder,
    // so the dataset's file outlives the form that uses it.
    delete Form1;
    Form1 = nullptr;
  }

  ui::TDBGrid& grid() { return *Form1->DBGrid1; }
  data::TClientDataSet& dataSet() { return *Form1->ClientDataSet1; }
  const ui::TDBNavigator& navigator() { return *Form1->DBNavigator1; }

  void Click(ui::TButton* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }
  // The click lands on the button's own widget rather than on a method of the navigator, so a
  // disabled button ignores it as it would for the user.
  void Press(TNavigateBtn button) {
    QTest::mouseClick(Form1->DBNavigator1->Button(button), Qt::LeftButton);
  }
  // Gives the grid the focus as Tab does, then sends keys or text to
  // whatever inside it has the focus.
  void FocusGrid() { grid().Widget()->setFocus(Qt::TabFocusReason); }
  // Looked up anew for each key, because a key can open an editor inside the grid and move the
  // focus to it. Without a focus widget, or with one outside the grid, the grid's own widget gets
  // the key.
  QWidget* Target() {
    QWidget* focus = QApplication::focusWidget();
    return focus && grid().Widget()->isAncestorOf(focus) ? focus : grid().Widget();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Target(), key, modifiers);
  }
  void Type(const QString& text) {
    // Sent one character at a time so that Target() is asked again after the first one, which may
    // have opened the cell's editor; the rest must then go to that editor.
    for (QChar ch : text) QTest::keyClicks(Target(), QString(ch));
  }
  // Reads the current record of the dataset, not the grid's cell, so a test can compare the two.
  std::string Field(const char* name) { return dataSet().FieldByName(name).Text().bytes(); }

  // Full path of the file under the dataset, kept so that tests can read it from disk or open it a
  // second time.
  core::String path;

 private:
  QTemporaryDir folder_;
};

// Sorts by number, not by text: "9" comes before "10", where a plain string sort would put "10"
// first. Each text must start with an integer, or std::stoi throws.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end(),
            [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  return texts;
}

// One column of the records as they were written, in file order; `column` counts from 0 and must
// exist in each row.
std::vector<std::string> FileColumn(const browsing_test::FileSpec& fileSpec, int column) {
  std::vector<std::string> texts;
  for (const auto& row : fileSpec.rows) texts.push_back(row[column]);
  return texts;
}

}  // namespace

// Qt Test finds the tests through the meta-object and runs each private slot as one test, except
// that a slot ending in _data supplies the rows for the slot it is named after. A new test
// therefore has to be declared here among the slots.
class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  void buttonsClosedWithRecordsAndEmpty();
  void rowOrderFollowsTheCommand();
  void editCycleShowsGlyphsAndStates();
  void commandLosesPendingEdit();
  void postedChangesReachTheFileAtTheNextCommand();
  void deleteConfirmationBothWays();
  void refreshMessagesKeepTheRecords();
  void forbiddenChanges_data();
  void forbiddenChanges();
  void columnChangesDoNotSurviveACommand();
  void anotherProgramsHoldFailsTheOpenWithItsBox();
  void titleClickChangesNothing();
  void tabOrderPassesOverTheNavigator();
};

void Form1Test::buttonsClosedWithRecordsAndEmpty() {
  {
    // The inner block destroys this fixture, and with it Form1, before the second one below
    // creates its own.
    FormFixture f;
    QCOMPARE(EnabledPattern(f.navigator()), std::string(kAllOff));
    QCOMPARE(f.grid().ColumnCount(), 0);
    // Pressing the disabled navigator does nothing.
    f.Press(TNavigateBtn::nbInsert);
    QCOMPARE(f.dataSet().State(), TDataSetState::dsInactive);
    f.Click(Form1->Button1);
    QCOMPARE(EnabledPattern(f.navigator()), std::string(kJustOpened));
    QCOMPARE(f.dataSet().RecNo(), 1);
    QCOMPARE(IndicatorGlyphAt(f.grid(), 0), std::string("DBGARROW"));
  }
  browsing_test::FileSpec empty = browsing_test::SampleFile(0);
  FormFixture f(empty);
  f.Click(Form1->Button2);
  // With no records there is nothing to move to or delete, so only insert, edit and refresh are
  // enabled. The three columns still appear, since they come from the fields and not from the
  // records.
  QCOMPARE(EnabledPattern(f.navigator()), std::string("0000101001"));
  QCOMPARE(f.grid().ColumnCount(), 3);
  QCOMPARE(browsing_test::GridTable(f.grid())->tableInterface()->rowCount(), 0);
}

void Form1Test::rowOrderFollowsTheCommand() {
  const browsing_test::FileSpec fileSpec = browsing_test::SampleFile(12);
  FormFixture f(fileSpec);
  f.Click(Form1->Button2);
  const std::vector<std::string> ordered = ColumnTexts(f.grid(), 0);
  QCOMPARE(ordered, Sorted(FileColumn(fileSpec, 0)));
  QCOMPARE(CellText(f.grid(), 0, 0), std::string("1"));
  // Going back to Button1 after the ordered open shows that the order belongs to the command and
  // does not stay with the dataset or the file. The second column is compared too, so that whole
  // rows are checked and not just the t1 cells.
  f.Click(Form1->Button1);
  QCOMPARE(ColumnTexts(f.grid(), 0), FileColumn(fileSpec, 0));
  QCOMPARE(ColumnTexts(f.grid(), 1), FileColumn(fileSpec, 1));
}

void Form1Test::editCycleShowsGlyphsAndStates() {
  FormFixture f;
  f.Click(Form1->Button1);
  f.FocusGrid();
  f.Key(Qt::Key_Tab);  // to "name"
  // Typing into a browsed cell is enough to start the edit; no navigator button is pressed first.
  f.Type("Zed");
  QCOMPARE(f.dataSet().State(), TDataSetState::dsEdit);
  QCOMPARE(IndicatorGlyphAt(f.grid(), 0), std::string("DBEDIT"));
  QCOMPARE(EnabledPattern(f.navigator()), std::string("0011110111"));
  // Leaving the row posts the edit, so the state returns to browse and the arrow moves to row
  // index 1. That is the second of 12 records, with neighbours on both sides, hence all four
  // movement buttons are on.
  f.Key(Qt::Key_Down);
  QCOMPARE(f.dataSet().State(), TDataSetState::dsBrowse);
  QCOMPARE(CellText(f.grid(), 0, 1), std::string("Zed"));
  QCOMPARE(IndicatorGlyphAt(f.grid(), 1), std::string("DBGARROW"));
  QCOMPARE(EnabledPattern(f.navigator()), std::string("1111111001"));
  f.Press(TNavigateBtn::nbInsert);
  QCOMPARE(f.dataSet().State(), TDataSetState::dsInsert);
  QCOMPARE(IndicatorGlyphAt(f.grid(), 1), std::string("DBINSERT"));
  // Only the digits from insert onward are compared: 110111 has edit off and post and cancel on
  // while the new record is pending.
  QCOMPARE(EnabledPattern(f.navigator()).substr(4), std::string("110111"));
  f.Press(TNavigateBtn::nbCancel);
  QCOMPARE(f.dataSet().State(), TDataSetState::dsBrowse);
  // The count is back at 12 because the cancelled record was never posted.
  QCOMPARE(f.dataSet().RecordCount(), 12);
  f.Press(TNavigateBtn::nbEdit);
  QCOMPARE(IndicatorGlyphAt(f.grid(), 1), std::string("DBEDIT"));
  f.Key(Qt::Key_Escape);
  QCOMPARE(f.dataSet().State(), TDataSetState::dsBrowse);
  QCOMPARE(IndicatorGlyphAt(f.grid(), 1), std::string("DBGARROW"));
}

void Form1Test::commandLosesPendingEdit() {
  FormFixture f;
  f.Click(Form1->Button1);
  const std::string before = f.Field("t1");
  f.FocusGrid();
  f.Type("77");
  // Makes sure the typed text is still pending in an open editor; otherwise the click below would
  // have nothing to discard.
  QVERIFY(f.grid().EditorMode());
  f.Click(Form1->Button1);
  QCOMPARE(f.dataSet().State(), TDataSetState::dsBrowse);
  // The old value must be back in the dataset, the cell and the file alike, so the command neither
  // posts the text nor writes it out.
  QCOMPARE(f.Field("t1"), before);
  QCOMPARE(CellText(f.grid(), 0, 0), before);
  QVERIFY(!f.grid().EditorMode());
  QCOMPARE(browsing_test::ReadRecordFromFile(f.path, 1)[0], before);
}

void Form1Test::postedChangesReachTheFileAtTheNextCommand() {
  FormFixture f;
  f.Click(Form1->Button1);
  f.FocusGrid();
  f.Key(Qt::Key_Tab);
  f.Type("Posted");
  f.Press(TNavigateBtn::nbPost);
  // Posting changes the dataset in memory only; the file still has the old name in record 1, field
  // index 1, until a command button is clicked.
  QCOMPARE(browsing_test::ReadRecordFromFile(f.path, 1)[1], std::string("n1"));  // not yet
  f.Click(Form1->Button2);
  QCOMPARE(browsing_test::ReadRecordFromFile(f.path, 1)[1], std::string("Posted"));
}

void Form1Test::deleteConfirmationBothWays() {
  FormFixture f;
  f.Click(Form1->Button1);
  BoxRecorder boxes;
  const std::string first = f.Field("name");
  // The answer is set before the press because the box opens and is answered while the click is
  // still being handled.
  boxes.Answer(ui::TMsgResult::Cancel);
  f.Press(TNavigateBtn::nbDelete);
  QCOMPARE(f.dataSet().RecordCount(), 12);
  QCOMPARE(f.Field("name"), first);
  boxes.Answer(ui::TMsgResult::Ok);
  f.Press(TNavigateBtn::nbDelete);
  QCOMPARE(f.dataSet().RecordCount(), 11);
  QCOMPARE(int(boxes.Boxes().size()), 2);
  for (const ui::MessageBoxRequest& box : boxes.Boxes()) {
    QCOMPARE(box.text.bytes(), std::string("Delete record?"));
    QCOMPARE(box.caption.bytes(), std::string("Confirm"));
    QCOMPARE(box.icon, ui::TMsgIcon::Question);
    QCOMPARE(box.buttons, ui::TMsgButtons::OkCancel);
  }
  // Reopening reads the file again, so the count of 11 shows that the deletion was written and not
  // just hidden in memory.
  f.Click(Form1->Button1);
  QCOMPARE(f.dataSet().RecordCount(), 11);
  QCOMPARE(CellText(f.grid(), 0, 1) == first, false);
}

void Form1Test::refreshMessagesKeepTheRecords() {
  FormFixture f;
  f.Click(Form1->Button2);
  BoxRecorder boxes;
  // Two steps from record 1 lead to record 3, so the checks of RecNo 3 and row index 2 below would
  // notice a refresh that moved the cursor.
  f.Press(TNavigateBtn::nbNext);
  f.Press(TNavigateBtn::nbNext);
  const std::vector<std::string> names = ColumnTexts(f.grid(), 1);
  // Nothing has been changed yet, so this refresh fails for want of a provider. Once the price is
  // edited, the unapplied change is reported instead, and again on the third press because the
  // change is still there.
  f.Press(TNavigateBtn::nbRefresh);
  f.Press(TNavigateBtn::nbEdit);
  f.dataSet().FieldByName("price").SetText("2.25");
  f.Press(TNavigateBtn::nbRefresh);  // posts the edit first, then finds the change
  f.Press(TNavigateBtn::nbRefresh);
  QCOMPARE(boxes.Texts(), (std::vector<std::string>{
                              "ClientDataSet1: Missing data provider or data packet.",
                              "ClientDataSet1: Must apply updates before refreshing data.",
                              "ClientDataSet1: Must apply updates before refreshing data."}));
  for (const ui::MessageBoxRequest& box : boxes.Boxes()) QCOMPARE(box.icon, ui::TMsgIcon::Stop);
  QCOMPARE(f.dataSet().State(), TDataSetState::dsBrowse);
  QCOMPARE(f.dataSet().RecNo(), 3);
  QCOMPARE(f.Field("price"), std::string("2.25"));
  QCOMPARE(ColumnTexts(f.grid(), 1), names);
  QCOMPARE(IndicatorGlyphAt(f.grid(), 2), std::string("DBGARROW"));
}

void Form1Test::forbiddenChanges_data() {
  QTest::addColumn<QString>("param");
  // The button travels as an int, a type Qt's metatypes already know, and is cast back to
  // TNavigateBtn in the test.
  QTest::addColumn<int>("button");
  QTest::addColumn<std::string>("message");
  QTest::newRow("edits") << "DISABLE_EDITS" << int(TNavigateBtn::nbEdit)
                         << std::string("ClientDataSet1: Modifications are not allowed.");
  QTest::newRow("inserts") << "DISABLE_INSERTS" << int(TNavigateBtn::nbInsert)
                           << std::string("ClientDataSet1: Inserts are not allowed.");
  QTest::newRow("deletes") << "DISABLE_DELETES" << int(TNavigateBtn::nbDelete)
                           << std::string("ClientDataSet1: Deletes are not allowed.");
}

void Form1Test::forbiddenChanges() {
  QFETCH(QString, param);
  QFETCH(int, button);
  QFETCH(std::string, message);
  browsing_test::FileSpec fileSpec = browsing_test::SampleFile(12);
  // Kept as a local so that the pointer from constData() stays valid while the file is written.
  const QByteArray name = param.toLatin1();
  fileSpec.trueParams = {name.constData()};
  FormFixture f(fileSpec);
  f.Click(Form1->Button1);
  QCOMPARE(EnabledPattern(f.navigator()), std::string(kJustOpened));  // the buttons stay enabled
  BoxRecorder boxes;
  f.Press(static_cast<TNavigateBtn>(button));
  // Looks at the last box only, since a delete may first ask its question in a box of its own.
  QCOMPARE(boxes.Texts().back(), message);
  QCOMPARE(boxes.Boxes().back().icon, ui::TMsgIcon::Stop);
  QCOMPARE(f.dataSet().State(), TDataSetState::dsBrowse);
  QCOMPARE(f.dataSet().RecordCount(), 12);
}

// Another program (here a dataset of this process: the locks are the
// open file's, not the process's) holds the file: the press fails as any
// refused open does, the program runs on, and the next press after the
// other has let go opens the file.
void Form1Test::anotherProgramsHoldFailsTheOpenWithItsBox() {
  FormFixture f;
  auto other = std::make_unique<data::TClientDataSet>(nullptr);
  other->SetFileName(f.path);
  other->Open();
  BoxRecorder boxes;
  f.Click(Form1->Button1);
  QCOMPARE(boxes.Texts(), (std::vector<std::string>{"Cannot open file " + f.path.bytes() + "."}));
  QCOMPARE(f.dataSet().State(), TDataSetState::dsInactive);
  QCOMPARE(f.grid().ColumnCount(), 0);
  other->Close();
  other.reset();
  f.Click(Form1->Button1);
  QCOMPARE(f.dataSet().State(), TDataSetState::dsBrowse);
  // Still the one box from the refused press: the second open raised none.
  QCOMPARE(int(boxes.Boxes().size()), 1);
}

void Form1Test::columnChangesDoNotSurviveACommand() {
  FormFixture f;
  f.Click(Form1->Button1);
  QWidget* viewport = browsing_test::GridArea(f.grid()).viewport();
  const int width = f.grid().ColumnWidth(1);
  const QRect title = browsing_test::TitleRectInViewport(f.grid(), 1);
  // QRect::right() is the last pixel inside the title, so one more is the border where a drag
  // resizes the column instead of moving it.
  const QPoint edge(title.right() + 1, title.center().y());
  QTest::mousePress(viewport, Qt::LeftButton, {}, edge);
  QTest::mouseMove(viewport, edge + QPoint(60, 0));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, edge + QPoint(60, 0));
  QCOMPARE(f.grid().ColumnWidth(1), width + 60);
  // The titles are measured again because the resize has shifted those to the right of column 1 by
  // 60 pixels.
  const QPoint from = browsing_test::TitleRectInViewport(f.grid(), 0).center();
  const QPoint to = browsing_test::TitleRectInViewport(f.grid(), 2).center();
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  // A short first move gets the drag going before the jump to the target title.
  QTest::mouseMove(viewport, from + QPoint(20, 0));
  QTest::mouseMove(viewport, to);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  QCOMPARE(f.grid().ColumnCaption(2).bytes(), std::string("t1"));
  // The command builds the columns anew: t1, just dragged to index 2, is at index 0 again, and
  // name has the width measured before the drag.
  f.Click(Form1->Button2);
  QCOMPARE(f.grid().ColumnCaption(0).bytes(), std::string("t1"));
  QCOMPARE(f.grid().ColumnCaption(1).bytes(), std::string("name"));
  QCOMPARE(f.grid().ColumnWidth(1), width);
  QCOMPARE(f.grid().SelectedIndex(), 0);
  QCOMPARE(f.grid().TopRow(), 0);
}

void Form1Test::titleClickChangesNothing() {
  FormFixture f;
  f.Click(Form1->Button1);
  // Moves to record 2 first, so that a title click which reset the cursor to record 1 would be
  // noticed.
  f.Press(TNavigateBtn::nbNext);
  const std::vector<std::string> rows = ColumnTexts(f.grid(), 0);
  QWidget* viewport = browsing_test::GridArea(f.grid()).viewport();
  for (int column = 0; column < 3; ++column) {
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      browsing_test::TitleRectInViewport(f.grid(), column).center());
  }
  QCOMPARE(ColumnTexts(f.grid(), 0), rows);
  QCOMPARE(f.dataSet().RecNo(), 2);
  QCOMPARE(f.grid().SelectedIndex(), 0);
  QCOMPARE(f.grid().ColumnCaption(0).bytes(), std::string("t1"));
  QCOMPARE(f.dataSet().IndexFieldNames().bytes(), std::string(""));
}

void Form1Test::tabOrderPassesOverTheNavigator() {
  FormFixture f;
  f.Click(Form1->Button1);
  Form1->Button1->Widget()->setFocus(Qt::TabFocusReason);
  // The key goes to whichever widget has the focus at that moment, so each Tab starts from where
  // the last one ended.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Form1->Button2->Widget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.grid().Widget());
  f.Key(Qt::Key_Tab);  // inside the grid, Tab moves between cells
  QCOMPARE(QApplication::focusWidget(), f.grid().Widget());
  QCOMPARE(f.grid().SelectedIndex(), 1);
}

// The fixtures create their forms inside RunTests, after both application objects exist. The exit
// code is the number of failed tests, so 0 means success.
int main(int argc, char** argv) { return browsing_test::RunTests<Form1Test>(argc, argv); }

#include "Form1Test.moc"
