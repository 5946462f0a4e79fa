// The program as a process: the start-up failure of a build without the
// layout resource, the end by a session's signals, and the start without a
// display.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

namespace {

QString Program(const char* name) { return QCoreApplication::applicationDirPath() + "/" + name; }

// Starts from the caller's environment but takes out the display variables, so a desktop session
// on the test machine cannot supply a window system. With offscreen false no platform is named at
// all, which is how the missing display is produced.
QProcessEnvironment Environment(bool offscreen, const QString& runtimeDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  if (offscreen) env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtimeDir);
  // A leak report at exit would add lines to standard error and change the exit code, and the
  // tests check both.
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  return env;
}

class ProgramTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no process starts without a
  // runtime folder.
  void SetUp() override { ASSERT_TRUE(runtimeDir_.isValid()); }
  QTemporaryDir runtimeDir_;
};

TEST_F(ProgramTest, WithoutTheLayoutResourceStartUpFailsWithTheApplicationErrorBox) {
  QProcess process;
  process.setProcessEnvironment(Environment(true, runtimeDir_.path()));
  process.start(Program("cdstimer_without_layout"), {});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  const QString err = QString::fromUtf8(process.readAllStandardError());
  // The box text is matched in two pieces, because what follows "at" up to the full stop is left
  // open.
  const QString expected = QStringLiteral(
      "[Application Error]\nException EResNotFound in module cdstimer_without_layout at ");
  ASSERT_TRUE(err.contains(expected)) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral(".\nResource TFORM1 not found.\n"))) << err.toStdString();
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoInOneLine) {
  QProcess process;
  process.setProcessEnvironment(Environment(false, runtimeDir_.path()));
  process.start(Program("cdstimer"), {});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  const QString err = QString::fromUtf8(process.readAllStandardError());
  EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  EXPECT_TRUE(err.startsWith(QStringLiteral("cdstimer: cannot open a display")))
      << err.toStdString();
}

// True once the process handles `signal` (it is past the application
// object's set-up).
bool Catches(qint64 pid, int signal) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  // A status file that cannot be opened counts as not ready, and the polling loop asks again.
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("SigCgt:")) {
      // The seven characters of the label are cut off. The rest is a hexadecimal mask in which
      // signal n has bit n - 1: SIGTERM, 15, is bit 14, so a mask of 4000 answers true.
      const unsigned long long mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
      return (mask >> (signal - 1)) & 1;
    }
  }
  return false;
}

class EndSignalTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalTest, ClosesTheMainWindowAndEndsWithExitCodeZero) {
  QProcess process;
  process.setProcessEnvironment(Environment(true, runtimeDir_.path()));
  process.start(Program("cdstimer"), {});
  ASSERT_TRUE(process.waitForStarted(10000));
  // Polls at most 600 times with 50 ms between, about 30 seconds. Before the handler is in place
  // the signal would take its default action and kill the process, which would show as a crash
  // exit.
  for (int i = 0; i < 600 && !Catches(process.processId(), GetParam()); ++i) {
    QThread::msleep(50);
  }
  ASSERT_TRUE(Catches(process.processId(), GetParam()));
  ::kill(static_cast<pid_t>(process.processId()), GetParam());
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace
