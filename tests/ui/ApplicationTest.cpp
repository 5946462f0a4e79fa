// The application object: its title, its error report, the settings-change
// event, and the signals that end a session.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <csignal>

#include "BoxRecorder.h"
#include "core/AppPath.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "ui/Dispatch.h"
#include "ui/TApplication.h"

namespace ui {
namespace {

// Gives each test a new global Application under a fixed program path. The recorder is a member,
// so it is in place before SetUp and until after TearDown, and catches boxes shown while the
// application is built or deleted.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the constructor runs, so that it already finds this path. The tests expect its
    // last part, "cdstimer", as the title.
    core::SetApplicationFileNameOverride("/opt/some folder/cdstimer");
    Application = new TApplication();
  }
  void TearDown() override {
    delete Application;
    Application = nullptr;
    core::SetApplicationFileNameOverride(core::String());
  }
  testing_support::BoxRecorder boxes;
};

TEST_F(ApplicationTest, TitleIsTheProgramFileName) {
  // The name the taskbar shows; the error box's caption is checked below.
  EXPECT_EQ(QGuiApplication::applicationName(), QStringLiteral("cdstimer"));
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  // value(0) gives an invalid size when the list is empty, so the check fails instead of reading
  // past the end.
  EXPECT_EQ(QApplication::windowIcon().availableSizes().value(0), QSize(32, 32));
}

TEST_F(ApplicationTest, AnEscapingExceptionShowsTheStopBoxWithAFullStop) {
  // Guarded has to catch the exception itself; one that escaped would fail the test. The thrown
  // text has no full stop, the expected one does.
  Guarded(
      [] { throw core::EDatabaseError("ClientDataSet1: Missing data provider or data packet"); });
  ASSERT_EQ(boxes.boxes.size(), 1u);
  const MessageBoxRequest& box = boxes.boxes[0];
  EXPECT_EQ(box.text, core::String("ClientDataSet1: Missing data provider or data packet."));
  EXPECT_EQ(box.caption, core::String("cdstimer"));
  EXPECT_EQ(box.icon, TMsgIcon::Stop);
  EXPECT_EQ(box.buttons, TMsgButtons::Ok);
}

TEST_F(ApplicationTest, TheSilentAbortShowsNothingButReleasesTheMouse) {
  QWidget widget;
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  widget.grabMouse();
  // Proves the grab took hold; otherwise the last check would pass without anything having been
  // released.
  ASSERT_EQ(QWidget::mouseGrabber(), &widget);
  Guarded([] { throw core::EAbort("Operation aborted"); });
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ApplicationTest, AStandardExceptionIsReportedByItsText) {
  // An exception from outside core's own classes takes the same path and also gains the full stop.
  Guarded([] { throw std::runtime_error("out of luck"); });
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, core::String("out of luck."));
}

TEST_F(ApplicationTest, ASettingsChangeReadsTheDecimalSeparatorAgain) {
  // A separator the C locale does not use, so the check below can pass only if the event replaced
  // it.
  core::DefaultFormatSettings().DecimalSeparator = ',';
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  // The test runs under the C locale, whose separator is ".".
  EXPECT_EQ(core::DefaultFormatSettings().DecimalSeparator, '.');
}

// The parameter is the signal's number; each signal gets its own run with a new Application.
class EndSignalsTest : public ApplicationTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalsTest, CloseTheMainFormAsItsCloseBoxDoes) {
  TForm* form = nullptr;
  // The first form created becomes the main form, whose closing is expected to end the
  // application.
  Application->CreateForm(&form);
  ASSERT_EQ(Application->MainForm(), form);
  form->Show();
  ASSERT_TRUE(form->Showing());
  // Sent to the test process itself, which these signals would end if nothing handled them.
  std::raise(GetParam());
  // The form may close only once events are processed, so this runs the event loop until it does
  // or the wait times out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Showing(); }));
  EXPECT_TRUE(Application->Terminated());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace
}  // namespace ui
