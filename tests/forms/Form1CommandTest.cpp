// The two timed commands on real files in the program's folder: the first
// press with and without "xxx.cds", the open-time text under the tick seam,
// a repeated text, the user's decimal separator, a failure, and a click that
// arrives while a command runs.

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include "PaintCounter.h"

#include "FormFixture.h"
#include "core/FormatSettings.h"
#include "core/TickCount.h"

namespace {

using testing_support::FormFixture;

const core::String kPrefix("\xb6\x7d\xb1\xd2\xae\xc9\xb6\xa1\xa1\x47");  // 開啟時間：
const core::String kSuffix("\xac\xed");                                  // 秒

// Builds the whole expected caption with no spaces added, so "0.015" sits directly between prefix
// and suffix. Both constants are code page 950 bytes, which is why captions are compared as
// core::String and not as UTF-8 literals.
core::String OpenTimeText(const char* seconds) { return kPrefix + seconds + kSuffix; }

class Form1CommandTest : public FormFixture {
 protected:
  // The form is already created and shown when a test body starts, so a dataset file written by
  // the test appears only after FormShow has run. The buttons open it later, on each press.
  void SetUp() override {
    FormFixture::SetUp();
    CreateForm1();
    Form1->Show();
  }
  // A click as the user makes it: through the button's notification and the
  // dispatch guard.
  static void Press(ui::TButton* button) { static_cast<QPushButton*>(button->Widget())->click(); }
  // The next tick readings, one per call; the last repeats.
  void Ticks(std::deque<std::uint32_t> readings) {
    // A new call replaces both the queue and the source, so readings left over from an earlier
    // press are dropped. The list must not be empty, because the source calls front() without
    // checking.
    ticks_ = std::move(readings);
    core::SetTickSource([this] {
      const std::uint32_t t = ticks_.front();
      // The last reading stays in the queue: {1000, 1015} yields 1000 once and then 1015 for every
      // later call, so extra readings never empty it.
      if (ticks_.size() > 1) ticks_.pop_front();
      return t;
    });
  }
  // QFile also gives size 0 for a file that does not exist, so a test expecting an empty file has
  // to check FileExists() as well.
  qint64 FileSize() const { return QFile(QString::fromStdString(DataSetPath().bytes())).size(); }
  bool FileExists() const { return QFile::exists(QString::fromStdString(DataSetPath().bytes())); }
  // Moves the dataset's cursor to the first record, so the dataset must be open. The value shows
  // which record order is in force.
  std::int64_t FirstKey() const {
    Form1->ClientDataSet1->First();
    return Form1->ClientDataSet1->Fields(0).AsLargeInt();
  }

  std::deque<std::uint32_t> ticks_;
};

TEST_F(Form1CommandTest, FirstPressWithoutTheFileReportsMissingDataAndLeavesAnEmptyFile) {
  Press(Form1->Button1);
  // Stops the test here if no box was recorded, since the next line indexes the first one.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            core::String("ClientDataSet1: Missing data provider or data packet."));
  EXPECT_TRUE(Form1->Panel1->Caption().empty());
  EXPECT_FALSE(Form1->ClientDataSet1->Active());
  EXPECT_TRUE(FileExists());
  EXPECT_EQ(FileSize(), 0);

  // The first press left an empty file behind, so this one meets an existing file without data and
  // still fails. The boxes accumulate, hence two.
  Press(Form1->Button2);
  EXPECT_EQ(boxes.boxes.size(), 2u) << "every further press fails the same way";
  EXPECT_TRUE(Form1->Panel1->Caption().empty());
}

TEST_F(Form1CommandTest, BothCommandsReopenTheFileInTheirOrder) {
  WriteDataSet(DataSetPath(), 30);
  // 1015 - 1000 = 15 milliseconds, shown as 0.015 seconds.
  Ticks({1000, 1015});
  Press(Form1->Button2);
  // The streamed text is evaluated only when the assertion fails, that is, when there is a box to
  // read.
  ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text.bytes();
  EXPECT_TRUE(Form1->ClientDataSet1->Active());
  EXPECT_EQ(Form1->ClientDataSet1->IndexFieldNames(), core::String("t1"));
  EXPECT_EQ(Form1->ClientDataSet1->RecordCount(), 30);
  // The same 30 records start with key 1 under the index on t1 and with key 30 in file order, so
  // FirstKey() tells the two commands apart.
  EXPECT_EQ(FirstKey(), 1) << "ordered on t1";
  EXPECT_EQ(Form1->Panel1->Caption(), OpenTimeText("0.015"));

  // The next press writes the data back before it reopens: the file is
  // there again even though it was removed meanwhile.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(DataSetPath().bytes())));
  Ticks({2000, 3234});
  Press(Form1->Button1);
  ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text.bytes();
  EXPECT_TRUE(FileExists());
  // Button2 set the index to t1 earlier; Button1 has to clear it, or the records would stay
  // sorted.
  EXPECT_TRUE(Form1->ClientDataSet1->IndexFieldNames().empty());
  EXPECT_EQ(FirstKey(), 30) << "the file's own order";
  EXPECT_EQ(Form1->Panel1->Caption(), OpenTimeText("1.234"));
}

// One pair of readings and the number expected between prefix and suffix. The name becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct TickCase {
  const char* name;
  std::uint32_t start, end;
  const char* seconds;
};

class Form1OpenTimeTextTest : public Form1CommandTest,
                              public ::testing::WithParamInterface<TickCase> {};

TEST_P(Form1OpenTimeTextTest, IsTheElapsedSecondsBetweenTheTwoReadings) {
  WriteDataSet(DataSetPath(), 3);
  Ticks({GetParam().start, GetParam().end});
  Press(Form1->Button1);
  ASSERT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(Form1->Panel1->Caption(), OpenTimeText(GetParam().seconds));
}

// The expected texts follow from subtracting modulo 2^32 and reading the result as a signed 32-bit
// number of milliseconds. From 4294967280 to 16 is 32, giving 0.032; a difference of 2147483648
// turns into -2147483.648; from 1 to 0 is 4294967295, read as -1, giving -0.001.
INSTANTIATE_TEST_SUITE_P(
    Ticks, Form1OpenTimeTextTest,
    ::testing::Values(TickCase{"EqualReadings", 77, 77, "0"}, TickCase{"Hundred", 0, 100, "0.1"},
                      TickCase{"WholeSeconds", 5, 60005, "60"},
                      TickCase{"WrapToZero", 4294967280u, 16, "0.032"},
                      TickCase{"JustBelow2To31", 0, 2147483647u, "2147483.647"},
                      TickCase{"Exactly2To31", 0, 2147483648u, "-2147483.648"},
                      TickCase{"Almost2To32", 1, 0, "-0.001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1CommandTest, UsesTheUsersDecimalSeparator) {
  WriteDataSet(DataSetPath(), 3);
  // Set before the press, because the caption is formatted while the command runs. The comma in
  // 1,234 is the decimal separator: 1234 milliseconds, not a thousands group.
  core::DefaultFormatSettings().DecimalSeparator = ',';
  Ticks({0, 1234});
  Press(Form1->Button2);
  EXPECT_EQ(Form1->Panel1->Caption(), OpenTimeText("1,234"));
}

using testing_support::PaintCounter;

TEST_F(Form1CommandTest, TheSameTimeAgainLeavesThePanelUntouched) {
  WriteDataSet(DataSetPath(), 3);
  // A window that is not yet exposed gets no paint events, so the counter would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Widget()));
  PaintCounter paints(Form1->Panel1->Widget());
  Ticks({10, 26});
  Press(Form1->Button1);
  // Shows that a changed caption does repaint the panel and that the counter sees it; without this
  // the zero below could pass for the wrong reason.
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }));

  paints.count = 0;
  // Other readings with the same difference, 516 - 500 = 26 - 10 = 16, so the text is equal
  // although the times are not.
  Ticks({500, 516});
  Press(Form1->Button2);
  ASSERT_TRUE(boxes.boxes.empty());
  // Paint events are delivered by the event loop, so it must run for a while before a count of
  // zero means anything.
  QTest::qWait(50);
  EXPECT_EQ(Form1->Panel1->Caption(), OpenTimeText("0.016"));
  // The grid and the navigator repaint; the panel does not.
  EXPECT_EQ(paints.count, 0);
}

TEST_F(Form1CommandTest, AFailedCommandKeepsThePreviousText) {
  // Without t1 the command that indexes on it fails, while Button1, which uses no index, still
  // opens the same file.
  WriteDataSet(DataSetPath(), 3, "id");  // no field t1
  Ticks({0, 250});
  Press(Form1->Button1);
  ASSERT_TRUE(boxes.boxes.empty());
  ASSERT_EQ(Form1->Panel1->Caption(), OpenTimeText("0.25"));

  // Had the failed command updated the panel, it could have shown 0.999 in place of 0.25.
  Ticks({0, 999});
  Press(Form1->Button2);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, core::String("ClientDataSet1: Field 't1' not found."));
  EXPECT_EQ(Form1->Panel1->Caption(), OpenTimeText("0.25"));
  EXPECT_FALSE(Form1->ClientDataSet1->Active());

  Ticks({0, 999});
  Press(Form1->Button1);  // opens normally again
  EXPECT_TRUE(Form1->ClientDataSet1->Active());
  EXPECT_EQ(Form1->Panel1->Caption(), OpenTimeText("0.999"));
}

TEST_F(Form1CommandTest, AClickDuringACommandRunsAfterIt) {
  WriteDataSet(DataSetPath(), 3);
  bool queued = false;
  // The tick source serves as a hook into the running command: its first call queues a click on
  // Button2. The flag keeps later readings, including those of Button2's own command, from queuing
  // more clicks.
  core::SetTickSource([&] {
    if (!queued) {
      queued = true;
      // Arrives while Button1's command runs.
      QTimer::singleShot(0, [] { Press(Form1->Button2); });
    }
    return std::uint32_t{0};
  });
  Press(Form1->Button1);
  // Button2's command would have set the index to t1, so an empty index proves the queued click
  // has not run yet.
  EXPECT_TRUE(Form1->ClientDataSet1->IndexFieldNames().empty())
      << "nothing on the command's path takes events";
  // Waiting runs the event loop, which delivers the timer and with it Button2's click.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Form1->ClientDataSet1->IndexFieldNames() == core::String("t1"); }));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(Form1->Panel1->Caption(), OpenTimeText("0"));
}

}  // namespace
