// A real message box: plain text (a folder named like a tag shows as is),
// the caption, the stop icon and the one OK button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ui/MessageBoxes.h"

namespace ui {
namespace {

// ShowMessageBox returns only when the box is closed, so the timer is queued first and fires
// inside the box's own event loop. It copies what the box shows and clicks its button, which lets
// the call return.
TEST(MessageBoxTest, ShowsItsTextAsPlainText) {
  QString seenText, seenTitle;
  // The starting values differ from the expected ones, so the checks fail if the timer's code
  // never reaches the box.
  Qt::TextFormat seenFormat = Qt::AutoText;
  QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
  qsizetype seenButtons = 0;
  Qt::WindowModality seenModality = Qt::NonModal;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seenText = box->text();
    seenTitle = box->windowTitle();
    seenFormat = box->textFormat();
    seenIcon = box->icon();
    seenButtons = box->buttons().size();
    seenModality = box->windowModality();
    box->buttons().value(0)->click();
  });
  const TMsgResult result = ShowMessageBox({"Cannot create file /tmp/<b>bold</b>/xxx.cds.",
                                            "cdstimer", TMsgIcon::Stop, TMsgButtons::Ok});
  EXPECT_EQ(result, TMsgResult::Ok);
  EXPECT_EQ(seenText, QStringLiteral("Cannot create file /tmp/<b>bold</b>/xxx.cds."));
  EXPECT_EQ(seenFormat, Qt::PlainText);
  EXPECT_EQ(seenTitle, QStringLiteral("cdstimer"));
  EXPECT_EQ(seenIcon, QMessageBox::Critical);
  EXPECT_EQ(seenButtons, 1);
  EXPECT_EQ(seenModality, Qt::ApplicationModal) << "the other windows take no input meanwhile";
}

TEST(MessageBoxTest, EscapeAnswersCancelWhereThereIsOne) {
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Closes the box without clicking a button; the caller must take that as a refusal, so no
    // record is deleted by dismissing the question.
    box->reject();
  });
  EXPECT_FALSE(ConfirmDeleteRecord());
}

}  // namespace
}  // namespace ui
