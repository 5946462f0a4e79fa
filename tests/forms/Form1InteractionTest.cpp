// Showing Form1 and working it from the keyboard: FormShow before the window
// appears, once; the focus and the tab cycle; the keys that click.

#include <QApplication>
#include <QTest>

#include "FormFixture.h"
#include "core/Exceptions.h"

namespace {

using testing_support::FormFixture;

constexpr const char* kNoData = "ClientDataSet1: Missing data provider or data packet.";

class Form1InteractionTest : public FormFixture {
 protected:
  // Key events and focus need an active window, not merely a visible one. A failed ASSERT leaves
  // only this helper, so the calling test goes on after it.
  void ShowAndActivate() {
    Form1->Show();
    QApplication::setActiveWindow(Form1->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  }
  // Accepts focus on a descendant too, since a composite control such as the grid may hand it to
  // an inner widget. With no focus anywhere the answer is false.
  bool Focused(const ui::TControl* control) const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr &&
           (focus == control->Widget() || control->Widget()->isAncestorOf(focus));
  }
};

TEST_F(Form1InteractionTest, FormShowBindsTheDataSetFileOnceBeforeTheWindowAppears) {
  CreateForm1();
  int shows = 0;
  // Starts at the value the test rejects, so a handler that never runs cannot pass unnoticed.
  bool visibleDuringShow = true;
  // The layout's own handler is kept and called from the wrapper; otherwise counting the shows
  // would replace FormShow and the file name would never be set.
  const components::TNotifyEvent formShow = Form1->OnShow();
  Form1->SetOnShow([&](components::TComponent* sender) {
    ++shows;
    visibleDuringShow = Form1->Widget()->isVisible();
    EXPECT_EQ(sender, Form1);
    formShow(sender);
  });
  ShowAndActivate();
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(visibleDuringShow);
  EXPECT_EQ(Form1->ClientDataSet1->FileName(), DataSetPath());
  EXPECT_FALSE(Form1->ClientDataSet1->Active()) << "FormShow opens nothing";

  Form1->Widget()->showMinimized();
  QTest::qWait(20);
  Form1->Widget()->showNormal();
  QTest::qWait(20);
  EXPECT_EQ(shows, 1) << "restoring does not run FormShow again";
}

TEST_F(Form1InteractionTest, AFailureInFormShowIsReportedBeforeTheWindowIsShown) {
  CreateForm1();
  // The box text below ends in a full stop that the exception's message lacks: the reporting adds
  // it.
  Form1->SetOnShow([](components::TComponent*) { throw core::Exception("Show failed"); });
  bool visibleDuringBox = true;
  boxes.onBox = [&](const ui::MessageBoxRequest&) {
    visibleDuringBox = Form1->Widget()->isVisible();
  };
  // Show() returns normally although the handler throws; the error goes to the box and the window
  // still appears.
  Form1->Show();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, core::String("Show failed."));
  EXPECT_FALSE(visibleDuringBox);
  EXPECT_TRUE(Form1->Widget()->isVisible());
}

TEST_F(Form1InteractionTest, TabCyclesTheThreeTabStopsFromButton1) {
  CreateForm1();
  ShowAndActivate();
  // Focus can arrive a little after activation, so the test waits for it before sending keys.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Focused(Form1->Button1); }));

  // Sent to whatever holds the focus, so each step starts from where the previous one really
  // ended.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(Focused(Form1->Button2));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(Focused(Form1->DBGrid1)) << "past the navigator, which is no tab stop";
  // Inside the grid Tab moves between cells; back on Button2, Shift+Tab
  // goes back to Button1, and from there it wraps to the grid.
  Form1->Button2->Widget()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(Focused(Form1->Button1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(Focused(Form1->DBGrid1)) << "backwards from the first stop wraps to the last";
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Form1InteractionTest, SpaceAndEnterRunTheFocusedCommandEscapeNone) {
  CreateForm1();
  ShowAndActivate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Focused(Form1->Button1); }));
  // No dataset file: each command that runs reports the dataset's message.
  QTest::keyClick(Form1->Button1->Widget(), Qt::Key_Space);
  // The recorded boxes are never cleared in this test, so the count rises by one for each command
  // that ran: 1 after Space, 2 after Return, still 2 after Escape, 3 after keypad Enter.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, core::String(kNoData));
  EXPECT_EQ(boxes.boxes[0].caption, core::String("cdstimer"));
  EXPECT_EQ(boxes.boxes[0].icon, ui::TMsgIcon::Stop);

  QTest::keyClick(Form1->Button1->Widget(), Qt::Key_Return);
  EXPECT_EQ(boxes.boxes.size(), 2u);
  QTest::keyClick(Form1->Button1->Widget(), Qt::Key_Escape);
  EXPECT_EQ(boxes.boxes.size(), 2u);

  QTest::keyClick(Form1->Button1->Widget(), Qt::Key_Tab);
  ASSERT_TRUE(Focused(Form1->Button2));
  // Qt reports the keypad's Enter as Key_Enter, a different key from the main Key_Return, so both
  // need a check.
  QTest::keyClick(Form1->Button2->Widget(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(boxes.boxes.size(), 3u);
  // Both commands report the same message; the index on t1 is what identifies Button2's. It is set
  // before the open fails and stays set.
  EXPECT_EQ(Form1->ClientDataSet1->IndexFieldNames(), core::String("t1"));
  EXPECT_TRUE(Form1->Panel1->Caption().empty());
}

}  // namespace
