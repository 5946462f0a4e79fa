// study run as the tool: the JSON's series, the chart files read back
// without a display, the checks made before any work, and the temporary
// folder gone after a normal end, a failure and a signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "ToolRunner.h"

namespace cdstool::testing {
namespace {

// Each test gets its own TMPDIR, so what the tool leaves there is seen,
// and no display of any kind, so the chart must be drawn without one.
class StudyCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(tmp_);
    setenv("TMPDIR", tmp_.c_str(), 1);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
    // This process reads images with Qt, whose caches outlive it; the tool
    // itself is held to finding no leaks.
    setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  std::vector<std::string> LeftInTmp() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tmp_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  ScratchFolder folder_;
  std::string tmp_ = folder_ / "tmp";
};

// Reading an SVG back needs a GUI application; this one needs no display.
void NeedGuiApplication() {
  static char name[] = "study-test";
  static char option[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  static int argc = 3;
  static QGuiApplication* application = new QGuiApplication(argc, argv);  // kept to the end
  (void)application;
}

QJsonObject ParseJson(const std::string& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << text;
  return document.object();
}

TEST_F(StudyCliTest, JsonHasEverySeriesAtEverySizeAndThePngItsSize) {
  const ToolResult result = RunTool(folder_, {"study", "--records", "1000,2e2", "--cycles", "3",
                                              "--against-sqlite", "--json", "--plot", "c.png"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");  // no progress off a terminal, no noise from Qt
  const QJsonObject json = ParseJson(result.out);
  EXPECT_EQ(json["cycles"].toInt(), 3);
  EXPECT_EQ(json["schema"].toString().toStdString(), "benchmark schema, t1 integer");
  EXPECT_TRUE(json["sqlite"]["version"].toString().startsWith("SQLite 3.")) << result.out;
  EXPECT_TRUE(json["sqlite"]["ran"].toString().contains("ORDER BY t1")) << result.out;

  const QJsonArray series = json["series"].toArray();
  ASSERT_EQ(series.size(), 3) << result.out;
  const char* names[] = {"no index", "t1", "sqlite"};
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(series[s]["name"].toString().toStdString(), names[s]);
    const QJsonArray points = series[s]["points"].toArray();
    ASSERT_EQ(points.size(), 2) << names[s];
    for (int p = 0; p < 2; ++p) {
      const QJsonObject point = points[p].toObject();
      EXPECT_EQ(point["records"].toInt(), p == 0 ? 200 : 1000) << names[s];  // ascending
      const double min = point["min_ms"].toDouble(-1);
      const double median = point["median_ms"].toDouble(-1);
      const double max = point["max_ms"].toDouble(-1);
      EXPECT_GT(min, 0) << names[s];
      EXPECT_LE(min, median) << names[s];
      EXPECT_LE(median, max) << names[s];
    }
  }
  EXPECT_EQ(series[0]["caption"].toString(), QString::fromUtf8("沒加索引"));
  EXPECT_EQ(series[1]["caption"].toString(), QString::fromUtf8("有加索引"));

  const int width = json["plot"]["width"].toInt();
  const int height = json["plot"]["height"].toInt();
  EXPECT_GE(width, 1200);
  EXPECT_GE(height, 800);
  QImageReader reader(QString::fromStdString(folder_ / "c.png"));
  EXPECT_EQ(reader.format(), "png");
  const QImage image = reader.read();
  ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(image.size(), QSize(width, height));
  EXPECT_TRUE(LeftInTmp().empty());
}

TEST_F(StudyCliTest, SvgIsXmlOfTheStatedSizeWithTheCaptions) {
  const ToolResult result = RunTool(folder_, {"study", "--records", "100,300", "--cycles", "1",
                                              "--t1", "string", "--plot", "c.SVG"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The table: both commands at both sizes, no SQLite when not asked for.
  EXPECT_NE(result.out.find("benchmark schema, t1 string(16)"), std::string::npos) << result.out;
  for (const char* row : {"沒加索引 (no index)", "有加索引 (t1)"}) {
    for (const char* size : {"\n       100  ", "\n       300  "}) {
      EXPECT_NE(result.out.find(std::string(size) + row), std::string::npos) << row << result.out;
    }
  }
  EXPECT_EQ(result.out.find("SQLite"), std::string::npos) << result.out;

  const std::string svg = ReadFile(folder_ / "c.SVG");
  QXmlStreamReader xml(QByteArray::fromStdString(svg));
  ASSERT_TRUE(xml.readNextStartElement()) << xml.errorString().toStdString();
  EXPECT_EQ(xml.name().toString(), "svg");
  while (!xml.atEnd()) xml.readNext();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_NE(svg.find("沒加索引"), std::string::npos);  // drawn as text, not lost
  EXPECT_NE(svg.find("有加索引"), std::string::npos);
  EXPECT_NE(svg.find("'AR PL UMing TW'"), std::string::npos);  // a face with their glyphs

  EXPECT_TRUE(LeftInTmp().empty());  // before this process's own Qt writes there

  NeedGuiApplication();
  QImageReader reader(QString::fromStdString(folder_ / "c.SVG"), "svg");
  ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
  EXPECT_EQ(reader.size(), QSize(1600, 1000));
  EXPECT_FALSE(reader.read().isNull());
}

TEST_F(StudyCliTest, RefusesBeforeAnyWork) {
  std::filesystem::create_directory(folder_ / "folder.png");
  WriteFile(folder_ / "ro.svg", "old");
  std::filesystem::permissions(folder_ / "ro.svg", std::filesystem::perms::owner_read);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  // A million records would take a while: a refusal after any work would
  // leave its temporary folder's trace or its output.
  const Case cases[] = {
      {{"--records", "1e6", "--plot", "nosuch/c.png"},
       1,
       "cdstool: --plot: cannot write nosuch/c.png: "},
      {{"--records", "1e6", "--plot", "folder.png"},
       1,
       "cdstool: --plot: cannot write folder.png: it is not a"},
      {{"--records", "1e6", "--plot", "ro.svg"},
       1,
       "cdstool: --plot: cannot write ro.svg: it is read-only"},
      {{"--records", "1e6", "--plot", "c.jpg"},
       2,
       "cdstool: --plot: c.jpg must end in .png or .svg"},
      {{"--records", "0"}, 1, "cdstool: --records: 0 is below 1"},
      {{"--records", "1e6,-5"}, 1, "cdstool: --records: -5 is below 1"},
      {{"--records", "3e9"}, 1, "cdstool: --records: 3e9 is above 2147483647"},
      {{"--records", "2.5"}, 1, "cdstool: --records: \"2.5\" is not a whole number"},
      {{"--records", "1e6,,5"}, 2, "cdstool: --records: \"\" is not a record count"},
      {{"--records", "ten"}, 2, "cdstool: --records: \"ten\" is not a record count"},
      {{"--records", "1e6", "--cycles", "0"}, 2, "cdstool: --cycles: Value 0 not in range"},
      {{"--records", "1e6", "--t1", "float"}, 2, "cdstool: --t1: float not in {integer,string}"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"study"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult result = RunTool(folder_, args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.message << result.err;
    EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
    EXPECT_EQ(result.out, "") << c.message;
  }
  EXPECT_TRUE(LeftInTmp().empty());
  EXPECT_FALSE(Exists(folder_ / "nosuch"));
  EXPECT_EQ(ReadFile(folder_ / "ro.svg"), "old");
}

TEST_F(StudyCliTest, ProgressOnlyOnATerminal) {
  const ToolResult result =
      RunToolOnTerminal(folder_, {"study", "--records", "200", "--cycles", "1", "--json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Which size and what is being done, then erased when the work ends.
  EXPECT_NE(result.err.find("\rstudy 200 records: making the records ["), std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - 4), "\r\033[K") << result.err;
  EXPECT_EQ(result.out.rfind("{\"schema\":", 0), 0u) << result.out;  // output untouched
}

TEST_F(StudyCliTest, AFullDiskFailsAndLeavesNothing) {
  const std::string small = folder_ / "small";
  std::filesystem::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
    GTEST_SKIP() << "SKIPPED: cannot mount a tmpfs here: " << std::strerror(errno);
  }
  folder_.AddMount(small);
  setenv("TMPDIR", small.c_str(), 1);
  // About 2.8 MB of dataset file for a folder of 1 MB.
  const ToolResult result = RunTool(folder_, {"study", "--records", "30000", "--cycles", "1"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.rfind("cdstool: Cannot write file ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(std::filesystem::is_empty(small));
}

TEST_F(StudyCliTest, ASignalRemovesTheTemporaryFolder) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // Far more work than the wait below lasts: the signal always comes first.
    const pid_t pid = StartTool(
        folder_, {"study", "--records", "20000", "--cycles", "100000", "--against-sqlite"},
        Discarded());
    // Wait until the dataset file is in the tool's folder: the work is on.
    bool working = false;
    int status = 0;
    while (!working && waitpid(pid, &status, WNOHANG) == 0) {
      for (const std::string& name : LeftInTmp()) {
        working = working || Exists(tmp_ + "/" + name + "/study.db");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(working) << "the tool ended before the signal, status " << status;
    ASSERT_EQ(kill(pid, signal), 0);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The tool's clean-up ends the process with 128 + the signal's number.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
        << signal << " " << status;
    EXPECT_TRUE(LeftInTmp().empty()) << signal;
  }
}

// Qt's runtime folder, which the chart makes when the session names none,
// goes too when the signal comes while the chart is drawn. The drawing is
// short, so a run that ends before the signal is started again.
TEST_F(StudyCliTest, ASignalWhileTheChartIsDrawnRemovesItsRuntimeFolder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = runtime != nullptr ? runtime : "";
  unsetenv("XDG_RUNTIME_DIR");
  bool caught = false;
  for (int attempt = 0; attempt < 50 && !caught; ++attempt) {
    const pid_t pid = StartTool(
        folder_, {"study", "--records", "1000", "--cycles", "1", "--plot", "p.png"}, Discarded());
    int status = 0;
    bool drawing = false;
    while (!drawing && waitpid(pid, &status, WNOHANG) == 0) {
      for (const std::string& name : LeftInTmp())
        drawing = drawing || name.rfind("cdstool-qt-", 0) == 0;
      if (!drawing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!drawing) continue;  // the chart was done before it was seen
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The drawing may just have ended: then the tool ends as it always does.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    caught = true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    EXPECT_TRUE(LeftInTmp().empty()) << ::testing::PrintToString(LeftInTmp());
  }
  if (!saved.empty()) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  EXPECT_TRUE(caught) << "no run was signalled while its chart was drawn";
}

}  // namespace
}  // namespace cdstool::testing
