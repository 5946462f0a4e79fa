// The signal clean-up inside one process: a registered folder goes with
// everything in it, a registered save's temporary files go and nothing else
// beside them, an unregistered path stays, and the exit code is 128 + the
// signal. Each case raises the signal in a death-test child. (The tool's
// own temporary folder registers itself; the command-line signal tests see
// it go.)

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "signals/SignalCleanup.h"

namespace cdstool {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// A scratch folder of the test's own: the tool's TempFolder would register
// itself, and the child would remove it.
class SignalCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cds-cleanup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path Path(const std::string& name) const { return folder_ / name; }

  fs::path folder_;
};

TEST_F(SignalCleanupTest, RegisteredFoldersGoWithTheirContent) {
  fs::create_directories(Path("made/inner/deeper"));
  Touch(Path("made/a"));
  Touch(Path("made/inner/b"));
  Touch(Path("made/inner/deeper/c"));
  fs::create_directories(Path("released"));
  fs::create_directories(Path("kept"));
  EXPECT_EXIT(
      {
        InstallSignalCleanup();
        const SignalCleanup made = SignalCleanup::Folder(Path("made"));
        { const SignalCleanup released = SignalCleanup::Folder(Path("released")); }
        std::raise(SIGTERM);
      },
      ::testing::ExitedWithCode(143), "");
  EXPECT_FALSE(fs::exists(Path("made")));
  EXPECT_TRUE(fs::exists(Path("released")));  // its registration had ended
  EXPECT_TRUE(fs::exists(Path("kept")));
}

TEST_F(SignalCleanupTest, OnlyThisProcesssSaveTemporariesOfTheTarget) {
  // A link to the target: the save writes beside the file it points to.
  fs::create_directories(Path("data"));
  fs::create_symlink("data/out.cds", Path("link.cds"));
  Touch(Path("data/out.cds"));
  // Another process's temporary files, of this target and of another.
  std::string other = ".";
  other += std::to_string(getpid() + 1);
  other += "-0.tmp";
  for (const std::string name : {".other.cds", ".out.cds"}) Touch(Path("data/" + name + other));
  Touch(Path("data/.out.cds.x.tmp"));
  EXPECT_EXIT(
      {
        InstallSignalCleanup();
        const SignalCleanup save = SignalCleanup::SaveTemporaries(Path("link.cds"));
        const std::string mine = ".out.cds." + std::to_string(getpid());
        Touch(Path("data/" + mine + "-0.tmp"));
        Touch(Path("data/" + mine + "-17.tmp"));
        std::raise(SIGHUP);
      },
      ::testing::ExitedWithCode(129), "");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Path("data"))) {
    left.push_back(entry.path().filename());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".other.cds" + other, ".out.cds" + other,
                                            ".out.cds.x.tmp", "out.cds"}));
}

}  // namespace
}  // namespace cdstool
