// Form1 from the keyboard and through a screen reader's eyes: the tab cycle
// with the grid closed, open and without columns; the grid as a named table
// whose editor is the focused text inside its cell; the status panel's
// change events; a table of millions of rows read without being walked.

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

#include "FormFixture.h"
#include "core/TickCount.h"
#include "data/Fields.h"
#include "data/TDataSet.h"

namespace {

using testing_support::FormFixture;

// What the screen reader was told, as it was when it was told.
struct HeardEvent {
  QAccessible::Event type;
  QObject* object;  // null for cells, which have no object of their own
  QAccessible::Role role;
  QString name;
  QAccessible::Role parentRole;
  int row = -2;  // of the cell, or of the cell the editor is in; -2: not in a cell
  int column = -2;
};

std::vector<HeardEvent>& Heard() {
  static std::vector<HeardEvent> heard;
  return heard;
}

void Hear(QAccessibleEvent* event) {
  if (event->type() == QAccessible::ObjectDestroyed) return;  // nothing left to ask
  QAccessibleInterface* iface = event->accessibleInterface();
  if (iface == nullptr) return;
  HeardEvent heard{event->type(), event->object(), iface->role(), iface->text(QAccessible::Name),
                   QAccessible::NoRole};
  QAccessibleInterface* cell = iface;
  if (QAccessibleInterface* parent = iface->parent()) {
    heard.parentRole = parent->role();
    if (iface->tableCellInterface() == nullptr) cell = parent;
  }
  if (QAccessibleTableCellInterface* position = cell->tableCellInterface()) {
    heard.row = position->rowIndex();
    heard.column = position->columnIndex();
  }
  Heard().push_back(heard);
}

// Turns the platform's accessibility on, as a screen reader does, and
// records every event it would have been sent.
class ScreenReader {
 public:
  ScreenReader() {
    Heard().clear();
    platform_ = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (platform_ != nullptr) platform_->setActive(true);
    previous_ = QAccessible::installUpdateHandler(Hear);
  }
  ~ScreenReader() {
    QAccessible::installUpdateHandler(previous_);
    if (platform_ != nullptr) platform_->setActive(false);
  }
  bool Listening() const { return QAccessible::isActive(); }
  const HeardEvent* LastFocus() const {
    for (auto it = Heard().rbegin(); it != Heard().rend(); ++it) {
      if (it->type == QAccessible::Focus) return &*it;
    }
    return nullptr;
  }
  int Count(QAccessible::Event type, QObject* object) const {
    int count = 0;
    for (const HeardEvent& heard : Heard()) count += heard.type == type && heard.object == object;
    return count;
  }

 private:
  QPlatformAccessibility* platform_ = nullptr;
  QAccessible::UpdateHandler previous_ = nullptr;
};

// Rows computed from their number, with a count of the values read.
class HugeDataSet : public data::TDataSet {
 public:
  explicit HugeDataSet(int records) : TDataSet(nullptr), records_(records) {}
  int ValuesRead() const { return valuesRead_; }

 protected:
  void DoOpen() override {
    AddField(std::make_unique<data::TIntegerField>(*this, "t1", 0));
    AddField(std::make_unique<data::TIntegerField>(*this, "t2", 1));
  }
  int RecordsInOrder() const override { return records_; }
  data::FieldValue RecordValue(int position, int field) const override {
    ++valuesRead_;
    return data::FieldValue::Integer(static_cast<std::int64_t>(position) * 10 + field);
  }

 private:
  int records_;
  mutable int valuesRead_ = 0;
};

class Form1Accessibility : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    CreateForm1();
    Form1->Show();
    QApplication::setActiveWindow(Form1->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  }
  void Open(int records = 3) {
    WriteDataSet(DataSetPath(), records);
    Form1->Button1Click(Form1->Button1);
    ASSERT_TRUE(Form1->ClientDataSet1->Active());
  }
  static QWidget* Focus() { return QApplication::focusWidget(); }
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focus(), key, modifiers);
  }
  // The control that holds the focus: 1 and 2 for the buttons, 3 for the grid.
  static int FocusedStop() {
    QWidget* focus = Focus();
    if (focus == Form1->Button1->Widget()) return 1;
    if (focus == Form1->Button2->Widget()) return 2;
    QWidget* grid = Form1->DBGrid1->Widget();
    if (focus != nullptr && (focus == grid || grid->isAncestorOf(focus))) return 3;
    return 0;
  }
  static QAccessibleInterface* Table() {
    return QAccessible::queryAccessibleInterface(Form1->DBGrid1->Widget());
  }
};

TEST_F(Form1Accessibility, TabLeavesAGridWithoutCellsAndStaysInOneWithCells) {
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Step tab{Qt::Key_Tab, Qt::NoModifier};
  const Step back{Qt::Key_Backtab, Qt::ShiftModifier};
  // Each step: a key, then the stop that must hold the focus.
  auto walk = [&](const char* what, std::vector<std::pair<Step, int>> steps) {
    Form1->Button1->Widget()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      Key(steps[i].first.key, steps[i].first.modifiers);
      EXPECT_EQ(FocusedStop(), steps[i].second) << what << ", step " << i + 1;
    }
  };
  // Closed: the cycle Button1, Button2, DBGrid1 both ways.
  walk("closed", {{tab, 2}, {tab, 3}, {tab, 1}, {back, 3}, {back, 2}, {back, 1}});

  Open();
  const Step ctrlTab{Qt::Key_Tab, Qt::ControlModifier};
  const Step ctrlBack{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier};
  walk("open", {{tab, 2}, {tab, 3}, {tab, 3}, {back, 3}, {ctrlTab, 1}, {back, 3}, {ctrlBack, 2}});
  EXPECT_EQ(Form1->DBGrid1->SelectedIndex(), 0) << "Tab and Shift+Tab moved between cells";

  // From the in-place editor Ctrl+Tab leaves as well.
  Form1->DBGrid1->Widget()->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Form1->DBGrid1->EditorMode());
  Key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(FocusedStop(), 1);

  // Open with every field hidden: no cell to move to.
  for (int i = 0; i < Form1->ClientDataSet1->FieldCount(); ++i) {
    Form1->ClientDataSet1->Fields(i).SetVisible(false);
  }
  ASSERT_EQ(Form1->DBGrid1->ColumnCount(), 0);
  walk("no visible column", {{tab, 2}, {tab, 3}, {tab, 1}, {back, 3}, {back, 2}});
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Form1Accessibility, TheWindowAndItsGridAreNamedAndTheGridSaysHowToLeaveIt) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1->Widget());
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Form1"));
  QAccessibleInterface* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->role(), QAccessible::Table);
  EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Records"));
  EXPECT_TRUE(table->text(QAccessible::Description).contains(QStringLiteral("Ctrl+Tab")));
  ASSERT_NE(table->tableInterface(), nullptr);
  EXPECT_EQ(table->tableInterface()->rowCount(), 0) << "closed";
}

TEST_F(Form1Accessibility, TheEditorIsTheFocusedTextInsideTheCellItEdits) {
  ScreenReader reader;
  ASSERT_TRUE(reader.Listening());
  Open();
  // Tabbing into the table: after the table's own focus, its current cell's.
  Form1->Button2->Widget()->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Tab);
  QCoreApplication::processEvents();
  const HeardEvent* focus = reader.LastFocus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->role, QAccessible::Cell);
  EXPECT_EQ(focus->row, 0);
  EXPECT_EQ(focus->column, 0);

  Key(Qt::Key_Down);
  Key(Qt::Key_Tab);  // row 1, column "name"

  Key(Qt::Key_F2);
  ASSERT_TRUE(Form1->DBGrid1->EditorMode());
  focus = reader.LastFocus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->role, QAccessible::EditableText);
  EXPECT_EQ(focus->name, QStringLiteral("name")) << "named by its column";
  EXPECT_EQ(focus->parentRole, QAccessible::Cell);
  EXPECT_EQ(focus->row, 1);
  EXPECT_EQ(focus->column, 1);
  // The tree agrees: table, cell, editor, and the editor holds the focus.
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(Focus());
  const QAccessible::Id firstEditor = QAccessible::uniqueId(editor);
  QAccessibleInterface* cell = Table()->tableInterface()->cellAt(1, 1);
  ASSERT_EQ(cell->childCount(), 1);
  EXPECT_EQ(cell->child(0), editor);
  EXPECT_EQ(editor->parent(), cell);
  EXPECT_EQ(cell->parent(), Table());
  EXPECT_TRUE(editor->state().focused);
  EXPECT_TRUE(editor->state().editable);
  ASSERT_NE(editor->textInterface(), nullptr);
  EXPECT_EQ(editor->textInterface()->text(0, editor->textInterface()->characterCount()),
            QStringLiteral("row 1"));

  // Editing the next cell: a new editable text, inside that cell. Readers
  // keep what they read of an object, so the editor is a new one each time.
  const std::size_t heardBefore = Heard().size();
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(Form1->DBGrid1->EditorMode());
  QCoreApplication::processEvents();
  for (std::size_t i = heardBefore; i < Heard().size(); ++i) {
    EXPECT_FALSE(Heard()[i].type == QAccessible::Focus &&
                 Heard()[i].role != QAccessible::EditableText)
        << "the focus stays in the editor, event " << i - heardBefore;
  }
  focus = reader.LastFocus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->role, QAccessible::EditableText);
  EXPECT_EQ(focus->name, QStringLiteral("t1"));
  EXPECT_EQ(focus->row, 1);
  EXPECT_EQ(focus->column, 0);
  EXPECT_NE(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(Focus())), firstEditor);
  Key(Qt::Key_Tab);
  editor = QAccessible::queryAccessibleInterface(Focus());
  ASSERT_EQ(cell->childCount(), 1);
  EXPECT_EQ(cell->child(0), editor);

  // Leaving the editor gives the focus back to the cell.
  Key(Qt::Key_Escape);
  ASSERT_FALSE(Form1->DBGrid1->EditorMode());
  QCoreApplication::processEvents();
  focus = reader.LastFocus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->role, QAccessible::Cell);
  EXPECT_EQ(focus->row, 1);
  EXPECT_EQ(focus->column, 1);
  EXPECT_EQ(cell->childCount(), 0);
  EXPECT_TRUE(cell->state().focused);

  // Typing starts an edit: the same editor takes the focus again.
  QTest::keyClicks(Focus(), "x");
  focus = reader.LastFocus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->role, QAccessible::EditableText);
  EXPECT_EQ(focus->row, 1);
}

TEST_F(Form1Accessibility, ThePanelAnnouncesEachNewOpenTimeOnce) {
  ScreenReader reader;
  ASSERT_TRUE(reader.Listening());
  WriteDataSet(DataSetPath(), 3);
  std::vector<std::uint32_t> ticks{1000, 1100, 2000, 2100, 3000, 3250};
  std::size_t next = 0;
  core::SetTickSource([&] { return ticks.at(next++); });
  QObject* panel = Form1->Panel1->Widget();
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(panel);
  ASSERT_EQ(status->role(), QAccessible::StatusBar);

  struct Command {
    int namesHeard;  // after the command, in all
    const char* text;
  };
  const Command commands[] = {
      {1, "開啟時間：0.1秒"},
      {1, "開啟時間：0.1秒"},  // the same text: nothing to announce
      {2, "開啟時間：0.25秒"},
  };
  for (const Command& command : commands) {
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    const QString text = QString::fromUtf8(command.text);
    EXPECT_EQ(status->text(QAccessible::Name), text);
    EXPECT_EQ(reader.Count(QAccessible::NameChanged, panel), command.namesHeard) << command.text;
    EXPECT_EQ(reader.Count(QAccessible::TextUpdated, panel), command.namesHeard) << command.text;
    ASSERT_NE(status->textInterface(), nullptr);
    EXPECT_EQ(status->textInterface()->text(0, status->textInterface()->characterCount()), text);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Form1Accessibility, AFiveMillionRowTableIsReadWithoutBeingWalked) {
  ScreenReader reader;
  constexpr int kRecords = 5'000'000;
  HugeDataSet huge(kRecords);
  Form1->DataSource1->SetDataSet(&huge);
  huge.Open();
  const int readsAfterOpen = huge.ValuesRead();
  QAccessibleInterface* table = Table();
  ASSERT_NE(table, nullptr);
  QAccessibleTableInterface* cells = table->tableInterface();
  EXPECT_EQ(cells->rowCount(), kRecords);
  EXPECT_EQ(cells->columnCount(), 2);
  const int children = table->childCount();
  EXPECT_EQ(children, (kRecords + 1) * 2) << "the title cells, then every data cell";
  EXPECT_EQ(Form1->DBGrid1->AccessibleCellsMade(), 0) << "counting made no cell";

  QAccessibleInterface* last = table->child(children - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->tableCellInterface()->rowIndex(), kRecords - 1);
  EXPECT_EQ(last->tableCellInterface()->columnIndex(), 1);
  EXPECT_EQ(last->text(QAccessible::Name), QString::number((kRecords - 1) * 10LL + 1));
  EXPECT_EQ(table->indexOfChild(last), children - 1);
  QAccessibleInterface* middle = cells->cellAt(kRecords / 2, 0);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->text(QAccessible::Name), QString::number(kRecords / 2 * 10LL));
  EXPECT_EQ(cells->cellAt(kRecords, 0), nullptr);
  EXPECT_EQ(table->child(children), nullptr);
  EXPECT_EQ(Form1->DBGrid1->AccessibleCellsMade(), 2) << "only the cells asked for";
  EXPECT_LE(huge.ValuesRead() - readsAfterOpen, 2) << "each asked cell read once";
  huge.Close();
  Form1->DataSource1->SetDataSet(Form1->ClientDataSet1);
}

}  // namespace
