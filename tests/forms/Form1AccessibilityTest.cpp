// Form1 from the keyboard and through a screen reader's eyes: the tab cycle
// with the grid closed, open and without columns; the grid as a named table
// whose editor is the focused text inside its cell; the status panel's
// change events and its notice; a table of millions of rows whose children
// are only the rows on screen; the focus after every kind of box; what an
// insert, a cancel and a delete tell.

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "FormFixture.h"
#include "core/TickCount.h"
#include "data/Fields.h"
#include "data/TDataSet.h"
#include "ui/MessageBoxes.h"
#include "ui/Translations.h"

// Failures show texts as text.
static void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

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
  QString description;
  bool hasText = false;  // the object offered its text to the reader
  QAccessible::Id id = 0;
};

std::vector<HeardEvent>& Heard() {
  static std::vector<HeardEvent> heard;
  return heard;
}

void Hear(QAccessibleEvent* event) {
  if (event->type() == QAccessible::ObjectDestroyed) return;  // nothing left to ask
  QAccessibleInterface* iface = event->accessibleInterface();
  if (iface == nullptr) return;
  HeardEvent heard{event->type(),
                   event->object(),
                   iface->role(),
                   iface->text(QAccessible::Name),
                   QAccessible::NoRole,
                   -2,
                   -2,
                   iface->text(QAccessible::Description)};
  heard.hasText = iface->textInterface() != nullptr;
  heard.id = QAccessible::uniqueId(iface);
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
  // The notices shown since `from` (an index into Heard()), in order.
  static std::vector<QString> NoticesSince(std::size_t from) {
    std::vector<QString> notices;
    for (std::size_t i = from; i < Heard().size(); ++i) {
      const HeardEvent& heard = Heard()[i];
      if (heard.type == QAccessible::ObjectShow && heard.role == QAccessible::Notification) {
        notices.push_back(heard.name);
      }
    }
    return notices;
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

TEST_F(Form1Accessibility, TheWindowAndItsGridAreNamedAndTheGridSaysWhatItHolds) {
  ScreenReader reader;
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1->Widget());
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Form1"));
  QAccessibleInterface* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->role(), QAccessible::Table);
  EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Records"));
  ASSERT_NE(table->tableInterface(), nullptr);
  EXPECT_EQ(table->tableInterface()->rowCount(), 0) << "closed";
  EXPECT_EQ(table->childCount(), 0) << "closed";

  // The description follows what the grid holds, and each change is told.
  QObject* grid = Form1->DBGrid1->Widget();
  struct State {
    const char* what;
    std::function<void()> make;
    const char* description;
  };
  const State states[] = {
      {"closed", [] {},
       "No records, the dataset is closed. Press \xe6\xb2\x92\xe5\x8a\xa0\xe7\xb4\xa2\xe5\xbc\x95 "
       "or \xe6\x9c\x89\xe5\x8a\xa0\xe7\xb4\xa2\xe5\xbc\x95."},
      {"open with records", [this] { Open(); },
       "Tab and Shift+Tab move between cells. Ctrl+Tab leaves the table, Ctrl+Shift+Tab goes "
       "back."},
      {"open without records",
       [this] {
         Form1->ClientDataSet1->Close();  // which writes its records back
         Open(0);
       },
       "No records. Insert adds one. Ctrl+Tab leaves the table, Ctrl+Shift+Tab goes back."},
      {"every field hidden",
       [] {
         for (int i = 0; i < Form1->ClientDataSet1->FieldCount(); ++i) {
           Form1->ClientDataSet1->Fields(i).SetVisible(false);
         }
       },
       "No columns, every field of the dataset is hidden. Tab leaves the table."},
  };
  for (const State& state : states) {
    const int told = reader.Count(QAccessible::DescriptionChanged, grid);
    state.make();
    EXPECT_EQ(table->text(QAccessible::Description), QString::fromUtf8(state.description))
        << state.what;
    if (&state != &states[0]) {
      EXPECT_GT(reader.Count(QAccessible::DescriptionChanged, grid), told) << state.what;
    }
  }
  // Another dataset of the same kind changes nothing to tell.
  const int told = reader.Count(QAccessible::DescriptionChanged, grid);
  for (int i = 0; i < Form1->ClientDataSet1->FieldCount(); ++i) {
    Form1->ClientDataSet1->Fields(i).SetVisible(false);
  }
  EXPECT_EQ(reader.Count(QAccessible::DescriptionChanged, grid), told);
}

TEST_F(Form1Accessibility, TheButtonsSayWhatTheyDo) {
  const QString first = Form1->Button1->Widget()->accessibleDescription();
  const QString second = Form1->Button2->Widget()->accessibleDescription();
  EXPECT_TRUE(first.contains(QStringLiteral("without an index"))) << first.toStdString();
  EXPECT_TRUE(second.contains(QStringLiteral("ordered on t1"))) << second.toStdString();
  for (QWidget* button : {Form1->Button1->Widget(), Form1->Button2->Widget()}) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    EXPECT_EQ(iface->text(QAccessible::Description), button->accessibleDescription());
    EXPECT_TRUE(button->toolTip().isEmpty()) << "the form shows no hints";
  }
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

  const std::size_t beforeF2 = Heard().size();
  Key(Qt::Key_F2);
  ASSERT_TRUE(Form1->DBGrid1->EditorMode());
  // The editor's text is read once, with its focus: its filling, caret and
  // selection on the way are not offered as news (a reader would say the
  // value before the focus and again with it).
  // A reader asks about the selection once it comes to it, after the
  // editor is filled: by then that object is gone, and the focused editor
  // is another.
  focus = reader.LastFocus();
  ASSERT_NE(focus, nullptr);
  for (std::size_t i = beforeF2; i < Heard().size(); ++i) {
    const HeardEvent& e = Heard()[i];
    if (e.role != QAccessible::EditableText || e.type == QAccessible::Focus) continue;
    EXPECT_FALSE(e.hasText) << "editor event " << std::hex << e.type;
    if (e.type == QAccessible::TextSelectionChanged) {
      EXPECT_NE(e.id, focus->id);
    }
  }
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

// The panel's caption is the same text in every locale; what a reader is
// told after every press, also one whose time equals the one before, is the
// time in the user's language, with the figure in characters its voice
// reads as a number and no punctuation for speech to spell.
void CheckEveryPressIsAnnounced(ScreenReader& reader, const std::vector<const char*>& spokenForms) {
  std::vector<std::uint32_t> ticks{1000, 1100, 2000, 2100, 3000, 3250};
  std::size_t next = 0;
  core::SetTickSource([&] { return ticks.at(next++); });
  QObject* panel = Form1->Panel1->Widget();
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(panel);
  ASSERT_EQ(status->role(), QAccessible::StatusBar);

  struct Command {
    int namesHeard;  // of the panel, after the command, in all
    const char* caption;
  };
  const Command commands[] = {
      {1, "開啟時間：0.1秒"},
      {1, "開啟時間：0.1秒"},  // the same caption, still told
      {2, "開啟時間：0.25秒"},
  };
  ASSERT_EQ(spokenForms.size(), std::size(commands));
  // The panel's one child is its notice, a notification shown afresh with
  // each press: what a reader speaks wherever the focus is.
  ASSERT_EQ(status->childCount(), 1);
  QAccessibleInterface* notice = status->child(0);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->role(), QAccessible::Notification);
  EXPECT_EQ(notice->parent(), status);
  EXPECT_EQ(status->indexOfChild(notice), 0);
  EXPECT_TRUE(notice->state().invisible) << "nothing said yet";
  std::vector<QString> said;
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    const Command& command = commands[i];
    const std::size_t before = Heard().size();
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    const QString caption = QString::fromUtf8(command.caption);
    said.push_back(QString::fromUtf8(spokenForms[i]));
    EXPECT_EQ(ScreenReader::NoticesSince(0), said) << command.caption;
    EXPECT_EQ(notice->text(QAccessible::Name), said.back());
    EXPECT_FALSE(notice->state().invisible);
    // A review of the screen reads the panel's caption, not the notice too:
    // the notice has no place on the screen.
    EXPECT_TRUE(notice->rect().isEmpty());
    // Hidden first, then named, then shown: a reader hears the show.
    std::vector<QAccessible::Event> events;
    for (std::size_t j = before; j < Heard().size(); ++j) {
      if (Heard()[j].role == QAccessible::Notification) events.push_back(Heard()[j].type);
    }
    ASSERT_FALSE(events.empty()) << command.caption;
    EXPECT_EQ(events.back(), QAccessible::ObjectShow) << command.caption;
    EXPECT_EQ(events.front(), i == 0 ? QAccessible::NameChanged : QAccessible::ObjectHide)
        << command.caption;
    EXPECT_EQ(status->text(QAccessible::Name), caption);
    EXPECT_EQ(reader.Count(QAccessible::NameChanged, panel), command.namesHeard) << command.caption;
    EXPECT_EQ(reader.Count(QAccessible::TextUpdated, panel), command.namesHeard) << command.caption;
    ASSERT_NE(status->textInterface(), nullptr);
    EXPECT_EQ(status->textInterface()->text(0, status->textInterface()->characterCount()), caption);
    EXPECT_EQ(Form1->Panel1->Caption().bytes(), core::FromUtf8(command.caption).bytes());
  }
}

TEST_F(Form1Accessibility, EveryPressIsAnnouncedInWordsAReaderSays) {
  ScreenReader reader;
  ASSERT_TRUE(reader.Listening());
  WriteDataSet(DataSetPath(), 3);
  CheckEveryPressIsAnnounced(reader, {"open time 0 point 1 seconds", "open time 0 point 1 seconds",
                                      "open time 0 point 2 5 seconds"});
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Form1Accessibility, AFiveMillionRowTableHasOnlyTheRowsOnScreenAsChildren) {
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
  EXPECT_EQ(Form1->DBGrid1->AccessibleCellsMade(), 0) << "counting made no cell";

  // The children, walked as a reader's flat review does: the titles, then
  // each row on screen as its header and its two cells, each child finding
  // itself at its index.
  auto walk = [&](const char* where, int top) -> int {
    const int children = table->childCount();
    const int rowsShown = (children - 2) / 3;
    EXPECT_EQ(children, 2 + rowsShown * 3) << where;
    // The grid is 344 pixels high: some rows, never the dataset.
    EXPECT_GE(rowsShown, 5) << where;
    EXPECT_LE(rowsShown, 40) << where;
    for (int index = 0; index < children; ++index) {
      QAccessibleInterface* child = table->child(index);
      QAccessibleTableCellInterface* cell = child ? child->tableCellInterface() : nullptr;
      if (cell == nullptr) {
        ADD_FAILURE() << where << ", child " << index << " is no cell";
        continue;
      }
      EXPECT_EQ(table->indexOfChild(child), index) << where;
      const int row = index < 2 ? -1 : top + (index - 2) / 3;
      const int column = index < 2 ? index : (index - 2) % 3 - 1;
      EXPECT_EQ(cell->rowIndex(), row) << where << ", child " << index;
      EXPECT_EQ(cell->columnIndex(), column) << where << ", child " << index;
      const QAccessible::Role role = row < 0      ? QAccessible::ColumnHeader
                                     : column < 0 ? QAccessible::RowHeader
                                                  : QAccessible::Cell;
      EXPECT_EQ(child->role(), role) << where << ", child " << index;
    }
    EXPECT_EQ(table->child(children), nullptr) << where;
    return rowsShown;
  };
  const int rowsShown = walk("at the top", 0);
  EXPECT_LE(Form1->DBGrid1->AccessibleCellsMade(), 2 + rowsShown * 3);

  // A row far below the screen is in the table, but not among the children.
  QAccessibleInterface* middle = cells->cellAt(kRecords / 2, 0);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->text(QAccessible::Name), QString::number(kRecords / 2 * 10LL));
  EXPECT_EQ(table->indexOfChild(middle), -1);
  EXPECT_EQ(middle->parent(), table);
  EXPECT_EQ(cells->cellAt(kRecords, 0), nullptr);
  EXPECT_EQ(cells->cellAt(-1, 0), nullptr);

  // At the end the children are the last rows, and the last cell says
  // which record it is through its row header.
  huge.Last();
  const int top = Form1->DBGrid1->TopRow();
  EXPECT_GT(top, kRecords - 41);
  walk("at the end", top);
  QAccessibleInterface* last = cells->cellAt(kRecords - 1, 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text(QAccessible::Name), QString::number((kRecords - 1) * 10LL + 1));
  EXPECT_EQ(table->child(table->indexOfChild(last)), last);
  const QList<QAccessibleInterface*> headers = last->tableCellInterface()->rowHeaderCells();
  ASSERT_EQ(headers.size(), 1);
  EXPECT_EQ(headers[0]->text(QAccessible::Name), QStringLiteral("5000000"));
  EXPECT_EQ(headers[0]->tableCellInterface()->rowHeaderCells().size(), 0);
  EXPECT_EQ(cells->rowDescription(kRecords - 1), QStringLiteral("5000000"));
  // Only the rows on screen (twice) and the cells asked for were read.
  EXPECT_LE(huge.ValuesRead() - readsAfterOpen, 4 * (rowsShown + 1) * 2 + 4);

  // A reader going through row after row far from the screen leaves a
  // bounded number of cells behind, the current one among them.
  QAccessibleInterface* current = table->focusChild();
  const QAccessible::Id currentId = QAccessible::uniqueId(current);
  for (int row = 0; row < 20'000; ++row) {
    ASSERT_NE(cells->cellAt(row * 200, row % 2), nullptr);
    if (row % 1000 == 0) QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  EXPECT_LE(Form1->DBGrid1->AccessibleCellsMade(), 5000);
  EXPECT_EQ(QAccessible::accessibleInterface(currentId), current) << "the current cell stays";
  EXPECT_EQ(table->focusChild(), current);
  huge.Close();
  Form1->DataSource1->SetDataSet(Form1->ClientDataSet1);
}

TEST_F(Form1Accessibility, EveryCellHasItsShownTextAsReadOnlyText) {
  Open();
  QAccessibleTableInterface* cells = Table()->tableInterface();
  struct Case {
    const char* what;
    QAccessibleInterface* cell;
    QString shown;
  };
  QAccessibleInterface* data = cells->cellAt(1, 1);
  ASSERT_NE(data, nullptr);
  const Case cases[] = {
      {"data cell", data, QStringLiteral("row 1")},
      {"column title", data->tableCellInterface()->columnHeaderCells().value(0),
       QStringLiteral("name")},
      {"row header", data->tableCellInterface()->rowHeaderCells().value(0), QStringLiteral("2")},
      {"numeric cell", cells->cellAt(0, 0), QStringLiteral("3")},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.cell, nullptr) << c.what;
    QAccessibleTextInterface* text = c.cell->textInterface();
    ASSERT_NE(text, nullptr) << c.what;
    EXPECT_EQ(text->characterCount(), c.shown.size()) << c.what;
    EXPECT_EQ(text->text(0, text->characterCount()), c.shown) << c.what;
    EXPECT_EQ(text->text(1, 100), c.shown.mid(1)) << c.what << ": clamped";
    EXPECT_EQ(text->selectionCount(), 0) << c.what;
    EXPECT_TRUE(c.cell->state().readOnly) << c.what;
    EXPECT_EQ(c.cell->text(QAccessible::Name), c.shown) << c.what;
    EXPECT_TRUE(c.cell->rect().contains(text->characterRect(0).center())) << c.what;
    EXPECT_EQ(c.cell->editableTextInterface(), nullptr) << c.what;
  }
  // The text follows the record: an edit shows at once.
  Form1->ClientDataSet1->First();
  Form1->ClientDataSet1->Edit();
  Form1->ClientDataSet1->FieldByName("name").SetText("renamed");
  EXPECT_EQ(cells->cellAt(0, 1)->textInterface()->text(0, 7), QStringLiteral("renamed"));
}

// Answers the next real message box with `button` once it is on the
// screen, and records its text.
class BoxAnswer {
 public:
  explicit BoxAnswer(QMessageBox::StandardButton button) : seen_(std::make_shared<QString>()) {
    ui::SetMessageBoxInterceptor(nullptr);  // real boxes
    Answer(seen_, button, 200);
  }
  ~BoxAnswer() { ui::SetMessageBoxInterceptor(nullptr); }
  const QString& Text() const { return *seen_; }

 private:
  // Looks for the box every 10 ms, a few seconds long at most; the text
  // outlives the answer if the box never comes.
  static void Answer(std::shared_ptr<QString> seen, QMessageBox::StandardButton button, int tries) {
    QTimer::singleShot(tries == 200 ? 0 : 10, [seen, button, tries] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        if (tries > 0) Answer(seen, button, tries - 1);
        return;
      }
      *seen = box->text();
      box->button(button)->click();
    });
  }
  std::shared_ptr<QString> seen_;
};

TEST_F(Form1Accessibility, AfterEveryKindOfBoxTheFocusComesBackWhereItWas) {
  ScreenReader reader;
  Open();
  QWidget* grid = Form1->DBGrid1->Widget();
  struct Case {
    const char* what;
    std::function<void()> before;  // puts the focus somewhere
    std::function<void()> press;   // the key that brings the box
    QMessageBox::StandardButton answer;
    const char* boxText;
    std::function<bool()> focusBack;
  };
  const Case cases[] = {
      {"a failed command's error box",
       [&] {
         // A file that holds no dataset: the command's open fails.
         Form1->ClientDataSet1->Close();
         QFile file(QString::fromStdString(core::ToUtf8(DataSetPath())));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write("not a dataset");
         file.close();
         Form1->Button2->Widget()->setFocus(Qt::TabFocusReason);
       },
       [] { Key(Qt::Key_Space); }, QMessageBox::Ok, "Invalid data packet",
       [] { return Focus() == Form1->Button2->Widget(); }},
      {"the delete confirmation, cancelled",
       [&] {
         Open();
         grid->setFocus(Qt::TabFocusReason);
         Key(Qt::Key_Down);
       },
       [] { Key(Qt::Key_Delete, Qt::ControlModifier); }, QMessageBox::Cancel, "Delete record?",
       [&] { return Focus() == grid && Form1->ClientDataSet1->RecordCount() == 3; }},
      {"the delete confirmation, answered OK", [] {},
       [] { Key(Qt::Key_Delete, Qt::ControlModifier); }, QMessageBox::Ok, "Delete record?",
       [&] { return Focus() == grid && Form1->ClientDataSet1->RecordCount() == 2; }},
      {"an edit the field refuses",
       [] {
         QTest::keyClicks(Focus(), "9");  // opens the editor, which takes the rest
         QTest::keyClicks(Focus(), "9999999999");
       },
       [] { Key(Qt::Key_Return); }, QMessageBox::Ok, "is not a valid value",
       [&] {
         return Form1->DBGrid1->EditorMode() && Focus() != grid && grid->isAncestorOf(Focus());
       }},
  };
  for (const Case& c : cases) {
    c.before();
    QCoreApplication::processEvents();
    const std::size_t heardBefore = Heard().size();
    BoxAnswer answer(c.answer);
    c.press();
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_TRUE(answer.Text().contains(QString::fromLatin1(c.boxText)))
        << c.what << ": " << answer.Text().toStdString();
    EXPECT_TRUE(c.focusBack()) << c.what << ": focus on "
                               << (Focus() ? Focus()->objectName().toStdString() : "nothing");
    EXPECT_NE(Focus(), Form1->Button1->Widget()) << c.what;
    // The reader is told where the focus is: the grid's current cell.
    if (FocusedStop() == 3) {
      const HeardEvent* focus = reader.LastFocus();
      ASSERT_NE(focus, nullptr) << c.what;
      EXPECT_GT(Heard().size(), heardBefore) << c.what;
      EXPECT_EQ(focus->row, Form1->ClientDataSet1->RecNo() - 1) << c.what;
      EXPECT_EQ(focus->column, Form1->DBGrid1->SelectedIndex()) << c.what;
      // After Cancel as after OK, the cell says where it is.
      if (focus->role == QAccessible::Cell) {
        EXPECT_TRUE(focus->description.contains(
            QStringLiteral("row %1").arg(Form1->ClientDataSet1->RecNo())))
            << c.what << ": " << focus->description.toStdString();
      }
    }
  }
}

TEST_F(Form1Accessibility, TheFirstActivationStillFocusesButton1) {
  EXPECT_EQ(Focus(), Form1->Button1->Widget());
}

TEST_F(Form1Accessibility, InsertCancelAndDeleteTellTheCurrentCellAndWhatHappened) {
  ScreenReader reader;
  Open();
  boxes.boxes.clear();
  QWidget* grid = Form1->DBGrid1->Widget();
  grid->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Down);
  QCoreApplication::processEvents();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<QString> notices;
    QAccessible::Role focused;  // of the focus told afterwards
    int row;
    int records;
  };
  const QString inserted = QStringLiteral("record inserted");
  const QString cancelled = QStringLiteral("insert cancelled");
  const QString deleted = QStringLiteral("record deleted");
  const QAccessible::Role cell = QAccessible::Cell;
  const Step steps[] = {
      {"Insert", [] { Key(Qt::Key_Insert); }, {inserted}, cell, 1, 3},
      {"Esc", [] { Key(Qt::Key_Escape); }, {cancelled}, cell, 1, 3},
      {"Ctrl+Delete", [] { Key(Qt::Key_Delete, Qt::ControlModifier); }, {deleted}, cell, 1, 2},
      // The editor stays open over the new record, and keeps the focus.
      {"Insert from the editor",
       [] {
         Key(Qt::Key_F2);
         Key(Qt::Key_Insert);
       },
       {inserted},
       QAccessible::EditableText,
       1,
       2},
      {"Insert over an unchanged new record: one notice",
       [] { Key(Qt::Key_Insert); },
       {inserted},
       cell,
       1,
       2},
      {"Up from an unchanged new record drops it",
       [] { Key(Qt::Key_Up); },
       {cancelled},
       cell,
       0,
       2},
      {"Down on the last record appends one",
       [] {
         Key(Qt::Key_Down);
         Key(Qt::Key_Down);
       },
       {inserted},
       cell,
       2,
       2},
  };
  for (const Step& step : steps) {
    const std::size_t before = Heard().size();
    step.act();
    QCoreApplication::processEvents();
    EXPECT_EQ(ScreenReader::NoticesSince(before), step.notices) << step.what;
    EXPECT_EQ(Form1->ClientDataSet1->RecordCount(), step.records) << step.what;
    const HeardEvent* focus = reader.LastFocus();
    ASSERT_NE(focus, nullptr) << step.what;
    EXPECT_EQ(focus->role, step.focused) << step.what;
    EXPECT_EQ(focus->row, step.row) << step.what;
    bool focusTold = false;
    for (std::size_t i = before; i < Heard().size(); ++i) {
      focusTold = focusTold || Heard()[i].type == QAccessible::Focus;
    }
    EXPECT_TRUE(focusTold) << step.what << ": the focus event for the current cell";
  }
  // A plain move tells no notice.
  Key(Qt::Key_Escape);
  QCoreApplication::processEvents();
  const std::size_t beforeMove = Heard().size();
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ScreenReader::NoticesSince(beforeMove).empty());
  EXPECT_EQ(boxes.boxes.size(), 1u) << "the delete's confirmation";

  // With the focus elsewhere the grid tells nothing.
  Form1->Button1->Widget()->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  const std::size_t before = Heard().size();
  Form1->ClientDataSet1->Insert();
  Form1->ClientDataSet1->Cancel();
  QCoreApplication::processEvents();
  EXPECT_TRUE(ScreenReader::NoticesSince(before).empty());
}

TEST_F(Form1Accessibility, TheHintIsToldOnceOnEnteringAndTheRowWhenItChanges) {
  ScreenReader reader;
  Open();
  const QString hint = Table()->text(QAccessible::Description);
  auto enter = [] {
    Form1->Button2->Widget()->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Tab);
    QCoreApplication::processEvents();
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    QString description;  // of the focused cell, as the reader reads it
  };
  const Step steps[] = {
      {"entering", enter, QStringLiteral("column t1, row 1, ") + hint},
      {"Right", [] { Key(Qt::Key_Right); }, QString()},
      {"Down", [] { Key(Qt::Key_Down); }, QStringLiteral("row 2")},
      {"Left", [] { Key(Qt::Key_Left); }, QString()},
      {"Shift+Tab past the first cell", [] { Key(Qt::Key_Backtab, Qt::ShiftModifier); },
       QStringLiteral("row 1")},
      {"Tab past the last cell", [] { Key(Qt::Key_Tab); }, QStringLiteral("row 2")},
      {"leaving and entering again",
       [&] {
         Key(Qt::Key_Tab, Qt::ControlModifier);
         enter();
       },
       QStringLiteral("column t1, row 2, ") + hint},
      {"an edit opened and closed",
       [] {
         Key(Qt::Key_F2);
         Key(Qt::Key_Escape);
         QCoreApplication::processEvents();
       },
       QString()},
  };
  for (const Step& step : steps) {
    const std::size_t before = Heard().size();
    step.act();
    const HeardEvent* focus = reader.LastFocus();
    ASSERT_NE(focus, nullptr) << step.what;
    EXPECT_EQ(focus->role, QAccessible::Cell) << step.what;
    EXPECT_EQ(focus->description, step.description) << step.what;
    // One cell's focus per key: a second one at once would cut the first
    // short in the reader's speech, and with it the row.
    int cellFocus = 0;
    for (std::size_t i = before; i < Heard().size(); ++i) {
      cellFocus += Heard()[i].type == QAccessible::Focus && Heard()[i].role == QAccessible::Cell;
    }
    EXPECT_EQ(cellFocus, 1) << step.what;
  }

  // "Where am I": the focused cell's place in the table is its real row
  // and column, read the way a reader reads it, through its index.
  Key(Qt::Key_Down);
  Key(Qt::Key_Right);
  QAccessibleInterface* table = Table();
  QAccessibleInterface* current = table->focusChild();
  ASSERT_NE(current, nullptr);
  const int index = table->indexOfChild(current);
  ASSERT_GE(index, 0);
  QAccessibleTableCellInterface* cell = table->child(index)->tableCellInterface();
  EXPECT_EQ(cell->rowIndex(), 2);
  EXPECT_EQ(cell->columnIndex(), 1);
  EXPECT_EQ(cell->rowHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("3"));
  EXPECT_EQ(cell->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("name"));
}

}  // namespace

TEST_F(Form1Accessibility, TheCaptionsChineseIsMarkedAsChineseForAReaderThatSwitchesVoices) {
  const QLocale before;
  QLocale::setDefault(QLocale::c());
  WriteDataSet(DataSetPath(), 3);
  core::SetTickSource([next = std::uint32_t{1000}]() mutable { return next += 100; });
  Form1->Button1Click(Form1->Button1);
  QAccessibleTextInterface* text =
      QAccessible::queryAccessibleInterface(Form1->Panel1->Widget())->textInterface();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->text(0, text->characterCount()), QString::fromUtf8("開啟時間：0.1秒"));
  struct Run {
    int offset;
    const char* attributes;
    int start, end;
  };
  // The prefix and its full-width colon, the figure, the unit.
  const Run runs[] = {{0, "language:zh-TW;", 0, 5},
                      {4, "language:zh-TW;", 0, 5},
                      {5, "language:en;", 5, 8},
                      {8, "language:zh-TW;", 8, 9}};
  for (const Run& run : runs) {
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->attributes(run.offset, &start, &end), QString::fromLatin1(run.attributes))
        << run.offset;
    EXPECT_EQ(start, run.start) << run.offset;
    EXPECT_EQ(end, run.end) << run.offset;
  }
  QLocale::setDefault(before);
}

// Form1 for a user whose locale is Traditional Chinese: the program's own
// words for readers come from the translation beside the program, its
// captions and texts stay as they are.
class Form1InTraditionalChinese : public Form1Accessibility {
 protected:
  void SetUp() override {
    QLocale::setDefault(kTaiwan);
    ASSERT_TRUE(ui::InstallTranslation(kTaiwan, QCoreApplication::applicationDirPath()));
    Form1Accessibility::SetUp();
  }
  void TearDown() override {
    Form1Accessibility::TearDown();
    EXPECT_FALSE(ui::InstallTranslation(QLocale::c(), QCoreApplication::applicationDirPath()));
    QLocale::setDefault(before_);
  }
  static QString Utf8(const char* text) { return QString::fromUtf8(text); }
  const QLocale kTaiwan{QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan};
  const QLocale before_;
};

TEST_F(Form1InTraditionalChinese, EveryPressIsAnnouncedInChinese) {
  ScreenReader reader;
  ASSERT_TRUE(reader.Listening());
  WriteDataSet(DataSetPath(), 3);
  CheckEveryPressIsAnnounced(reader,
                             {"開啟時間 0 點 1 秒", "開啟時間 0 點 1 秒", "開啟時間 0 點 2 5 秒"});
  // All of the caption is Chinese for a Chinese reader, figure included.
  QAccessibleTextInterface* text =
      QAccessible::queryAccessibleInterface(Form1->Panel1->Widget())->textInterface();
  int start = -1;
  int end = -1;
  EXPECT_EQ(text->attributes(6, &start, &end), QStringLiteral("language:zh-TW;"));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, text->characterCount());
}

TEST_F(Form1InTraditionalChinese, OurWordsAreTranslatedAndTheWindowsTextsAreNot) {
  ScreenReader reader;
  // The window's own texts.
  EXPECT_EQ(Form1->Widget()->windowTitle(), QStringLiteral("Form1"));
  EXPECT_EQ(static_cast<QPushButton*>(Form1->Button1->Widget())->text(), Utf8("沒加索引"));
  EXPECT_EQ(static_cast<QPushButton*>(Form1->Button2->Widget())->text(), Utf8("有加索引"));
  EXPECT_EQ(Form1->Button1->Hint(),
            core::String("Reopen the dataset without an index and show how long it took"));
  // What readers are told.
  EXPECT_EQ(Form1->Button1->Widget()->accessibleDescription(),
            Utf8("不用索引重新開啟資料集，並顯示所花的時間"));
  EXPECT_EQ(Form1->Button2->Widget()->accessibleDescription(),
            Utf8("依 t1 排序重新開啟資料集，並顯示所花的時間"));
  EXPECT_EQ(Table()->text(QAccessible::Name), Utf8("記錄"));
  EXPECT_EQ(Table()->text(QAccessible::Description),
            Utf8("沒有記錄，資料集已關閉，請按 沒加索引 或 有加索引"));
  QPushButton* first = Form1->DBNavigator1->Widget()->findChild<QPushButton*>("First");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Name), Utf8("第一筆"));
  EXPECT_EQ(first->accessibleDescription(), Utf8("移到第一筆記錄"));

  Open();
  EXPECT_EQ(
      Table()->text(QAccessible::Description),
      Utf8("Tab 與 Shift+Tab 在儲存格之間移動，Ctrl+Tab 離開表格，Ctrl+Shift+Tab 回到前一個"));
  Form1->DBGrid1->Widget()->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  Key(Qt::Key_Down);
  const HeardEvent* focus = reader.LastFocus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->description, Utf8("第 2 列"));

  const std::size_t told = ScreenReader::NoticesSince(0).size();
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* notice;
  };
  const Step steps[] = {
      {"Insert", [] { Key(Qt::Key_Insert); }, "已插入記錄"},
      {"Esc", [] { Key(Qt::Key_Escape); }, "已取消插入"},
      {"typing", [] { QTest::keyClicks(Focus(), QStringLiteral("7")); }, "編輯中"},
      {"Esc", [] { Key(Qt::Key_Escape); }, nullptr},
      {"Ctrl+Delete", [] { Key(Qt::Key_Delete, Qt::ControlModifier); }, "已刪除記錄"},
  };
  std::vector<QString> notices = ScreenReader::NoticesSince(0);
  for (const Step& step : steps) {
    step.act();
    QCoreApplication::processEvents();
    if (step.notice != nullptr) notices.push_back(Utf8(step.notice));
    EXPECT_EQ(ScreenReader::NoticesSince(0), notices) << step.what;
  }
  EXPECT_GT(ScreenReader::NoticesSince(0).size(), told);
}

TEST_F(Form1Accessibility, ARowTellsItsKeyWhenTheFirstColumnIsOutOfSight) {
  ScreenReader reader;
  Open();
  // A grid so narrow that the last column pushes the first out of sight.
  Form1->DBGrid1->SetAlign(ui::TAlign::alNone);
  Form1->DBGrid1->SetWidth(120);
  QCoreApplication::processEvents();
  Form1->DBGrid1->Widget()->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  auto* grid = qobject_cast<QAbstractScrollArea*>(Form1->DBGrid1->Widget());
  ASSERT_NE(grid, nullptr);
  struct Step {
    const char* what;
    Qt::Key key;
    const char* description;  // of the focused cell
  };
  const Step steps[] = {
      {"End, scrolled to the right end", Qt::Key_End, ""},
      {"Down: the row and the record's key", Qt::Key_Down, "row 2, t1 2"},
      {"Home: the key is on the screen", Qt::Key_Home, ""},
      {"Down: the row alone", Qt::Key_Down, "row 3"},
  };
  for (const Step& step : steps) {
    Key(step.key);
    if (step.key == Qt::Key_End) {
      grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    }
    QCoreApplication::processEvents();
    const HeardEvent* focus = reader.LastFocus();
    ASSERT_NE(focus, nullptr) << step.what;
    EXPECT_EQ(focus->description, QString::fromLatin1(step.description)) << step.what;
  }
}
