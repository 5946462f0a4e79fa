// The button and the panel on a plain form: keys on the focused button,
// the panel's caption and repainting, and what a screen reader is told.

#include <gtest/gtest.h>
#include "PaintCounter.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "BoxRecorder.h"
#include "core/Exceptions.h"
#include "ui/TApplication.h"
#include "ui/TButton.h"
#include "ui/TForm.h"
#include "ui/TPanel.h"

namespace ui {
namespace {

using testing_support::PaintCounter;

// Builds a fresh application, form, button and panel for each test, with the window already active
// so that key tests can rely on focus.
class ButtonPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application = new TApplication();
    Application->CreateForm(&form);
    form->SetBounds(10, 10, 300, 200);
    button = new TButton(form);
    button->SetName("Button1");
    button->SetParent(form);
    button->SetBounds(10, 10, 75, 33);
    button->SetCaption("\xa8\x53\xa5\x5b\xaf\xc1\xa4\xde");  // 沒加索引
    button->SetTabOrder(0);
    button->SetOnClick([this](components::TComponent* sender) {
      EXPECT_EQ(sender, button);
      ++clicks;
    });
    panel = new TPanel(form);
    panel->SetName("Panel1");
    panel->SetParent(form);
    panel->SetAlign(TAlign::alBottom);
    panel->SetBounds(0, 150, 300, 41);
    form->Show();
    // Keyboard focus belongs to the active window, so a test must not start before activation has
    // arrived through the event loop.
    QApplication::setActiveWindow(form->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
  }
  void TearDown() override {
    delete Application;
    Application = nullptr;
  }

  TForm* form = nullptr;
  TButton* button = nullptr;
  TPanel* panel = nullptr;
  // Raised only by the handler SetUp installs; a test that sets its own OnClick leaves it at 0.
  int clicks = 0;
};

TEST_F(ButtonPanelTest, TheFocusedButtonClicksOnSpaceAndEnterButNotEscape) {
  QWidget* widget = button->Widget();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }));
  QTest::keyClick(widget, Qt::Key_Space);
  EXPECT_EQ(clicks, 1);
  QTest::keyClick(widget, Qt::Key_Return);
  EXPECT_EQ(clicks, 2);
  // Qt gives the keypad's Enter a key code apart from Return, so each is pressed once: the count
  // goes from 2 to 3.
  QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(clicks, 3);
  QTest::keyClick(widget, Qt::Key_Escape);
  EXPECT_EQ(clicks, 3);
  QTest::mouseClick(widget, Qt::LeftButton);
  EXPECT_EQ(clicks, 4);
}

TEST_F(ButtonPanelTest, AFailingClickIsReportedAndTheButtonComesUp) {
  // Stands in for the real message box, which would otherwise wait for an answer during the click.
  testing_support::BoxRecorder boxes;
  button->SetOnClick([](components::TComponent*) { throw core::Exception("Broken"); });
  QTest::mouseClick(button->Widget(), Qt::LeftButton);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The reported text gains a full stop that the exception's message lacks: "Broken" is shown as
  // "Broken.".
  EXPECT_EQ(boxes.boxes[0].text, core::String("Broken."));
  EXPECT_FALSE(static_cast<QPushButton*>(button->Widget())->isDown());
}

TEST_F(ButtonPanelTest, ThePanelRepaintsOnlyForANewCaptionAndOnlyAfterTheHandler) {
  PaintCounter paints(panel->Widget());
  // Paints still pending from showing the form are delivered first and then discarded, so that
  // later counts come from the caption alone.
  QCoreApplication::processEvents();
  paints.count = 0;

  panel->SetCaption("0.015");
  // No events are processed between the caption change and this check, so a count above 0 would
  // mean the panel painted synchronously.
  EXPECT_EQ(paints.count, 0) << "nothing is painted while the handler runs";
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }));

  paints.count = 0;
  panel->SetCaption("0.015");
  // A wrong repaint would arrive through the event loop, so the loop runs for 50 ms before the
  // count is trusted.
  QTest::qWait(50);
  EXPECT_EQ(paints.count, 0) << "the same caption leaves the panel untouched";
  EXPECT_EQ(panel->Caption(), core::String("0.015"));
}

TEST_F(ButtonPanelTest, ThePanelIsARaisedBarOfBevelWidthOne) {
  const QImage image = panel->Widget()->grab().toImage();
  const QPalette palette = panel->Widget()->palette();
  const int w = image.width(), h = image.height();
  // Each edge is sampled at its middle, away from the corners where light and dark lines meet:
  // light at the top and left, dark at the bottom and right.
  EXPECT_EQ(image.pixel(w / 2, 0), palette.color(QPalette::Light).rgb());
  EXPECT_EQ(image.pixel(0, h / 2), palette.color(QPalette::Light).rgb());
  EXPECT_EQ(image.pixel(w / 2, h - 1), palette.color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(w - 1, h / 2), palette.color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(w / 2, 1), palette.color(QPalette::Window).rgb()) << "one pixel wide";
}

TEST_F(ButtonPanelTest, ScreenReadersGetNamesAndTexts) {
  // The caption goes in as two bytes and must reach the screen reader as the same character, three
  // bytes in UTF-8; the button's four characters go from 8 bytes to 12.
  panel->SetCaption("\xac\xed");  // 秒
  QAccessibleInterface* panelInfo = QAccessible::queryAccessibleInterface(panel->Widget());
  ASSERT_NE(panelInfo, nullptr);
  EXPECT_EQ(panelInfo->text(QAccessible::Name), QString::fromUtf8("\xe7\xa7\x92"));
  EXPECT_EQ(panelInfo->object()->objectName(), QStringLiteral("Panel1"));

  QAccessibleInterface* buttonInfo = QAccessible::queryAccessibleInterface(button->Widget());
  ASSERT_NE(buttonInfo, nullptr);
  EXPECT_EQ(buttonInfo->text(QAccessible::Name),
            QString::fromUtf8("\xe6\xb2\x92\xe5\x8a\xa0\xe7\xb4\xa2\xe5\xbc\x95"));
  EXPECT_EQ(buttonInfo->object()->objectName(), QStringLiteral("Button1"));

  form->SetCaption("Form1");
  QAccessibleInterface* formInfo = QAccessible::queryAccessibleInterface(form->Widget());
  ASSERT_NE(formInfo, nullptr);
  EXPECT_EQ(formInfo->text(QAccessible::Name), QStringLiteral("Form1"));
}

}  // namespace
}  // namespace ui
