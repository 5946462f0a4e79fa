// A save removes the temporary files that killed saves of the same file
// left behind, and nothing else.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "SingleThreadedFork.h"
#include "TempFolder.h"
#include "core/Files.h"
#include "core/StaleTemps.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;

// A process id that was used and is free again.
pid_t GonePid() {
  const pid_t child = testing_support::ForkWhenSingleThreaded();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(StaleTempsTest, ASaveRemovesOnlyItsOwnPatternOfProcessesThatAreGone) {
  TempFolder folder;
  const std::string gone = std::to_string(GonePid());
  const pid_t sleeper = testing_support::ForkWhenSingleThreaded();
  if (sleeper == 0) {
    pause();
    _exit(0);
  }
  const std::string alive = std::to_string(sleeper);
  const std::string self = std::to_string(getpid());
  const std::vector<std::string> removed = {".xxx.cds." + gone + "-0.tmp",
                                            ".xxx.cds." + gone + "-17.tmp"};
  const std::vector<std::string> kept = {
      ".xxx.cds." + alive + "-0.tmp",      // its save may still be running
      ".xxx.cds." + self + "-99.tmp",      // this process's own
      ".yyy.cds." + gone + "-0.tmp",       // another file's
      ".xxx.cds." + gone + "-0.tmp.keep",  // not the pattern
      "xxx.cds." + gone + "-0.tmp",       ".xxx.cds." + gone + "-a.tmp",
      ".xxx.cds." + gone + ".tmp",
  };
  for (const auto& names : {removed, kept}) {
    for (const std::string& name : names) WriteBytes(folder / name, {'t'});
  }
  // A link of the pattern is not a file of ours: it stays, and so does
  // what it points to.
  const std::string linked = ".xxx.cds." + gone + "-5.tmp";
  ASSERT_EQ(symlink("yyy.cds", (folder / linked).c_str()), 0);
  WriteBytes(folder / "yyy.cds", {'y'});

  core::ReplaceFile(folder / "xxx.cds", core::Bytes{'n', 'e', 'w'});
  kill(sleeper, SIGKILL);
  waitpid(sleeper, nullptr, 0);

  std::vector<std::string> expected = kept;
  expected.push_back(linked);
  expected.push_back("xxx.cds");
  expected.push_back("yyy.cds");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Names(), expected);
}

// The save, its sweep and the tool's signal clean-up share one naming: the
// name made for a save is the one recognised, and nothing near it is.
TEST(StaleTempsTest, TheNameMadeIsTheNameRecognised) {
  const core::TemporaryPattern pattern = core::TemporariesOf("a/b/x.cds", 77);
  EXPECT_EQ(pattern.folder, "a/b/");
  EXPECT_EQ(pattern.prefix, ".x.cds.77-");
  EXPECT_EQ(core::TemporariesOf("x.cds", 77).folder, ".");
  const std::string made = core::TemporaryNameFor("a/b/x.cds", 77, 3);
  EXPECT_EQ(made, "a/b/.x.cds.77-3.tmp");
  EXPECT_TRUE(core::IsTemporaryName(made.substr(4).c_str(), pattern.prefix.c_str()));
  for (const char* other : {".x.cds.77-.tmp", ".x.cds.77-3.tmpx", ".x.cds.77-3a.tmp",
                            ".x.cds.778-3.tmp", ".x.cds.7-3.tmp", "x.cds.77-3.tmp",
                            ".y.cds.77-3.tmp", ".x.cds.77-1234567890123456789.tmp"}) {
    EXPECT_FALSE(core::IsTemporaryName(other, pattern.prefix.c_str())) << other;
  }
}

TEST(StaleTempsTest, TheSaveTargetIsTheFileBehindTheLinks) {
  TempFolder folder;
  WriteBytes(folder / "data.cds", {'d'});
  ASSERT_EQ(symlink("data.cds", (folder / "near").c_str()), 0);
  ASSERT_EQ(symlink((folder / "near").c_str(), (folder / "far").c_str()), 0);
  ASSERT_EQ(symlink("loop", (folder / "loop").c_str()), 0);
  std::string path = folder / "far";
  EXPECT_TRUE(core::ResolveSaveTarget(path));
  EXPECT_EQ(path, folder / "data.cds");
  path = folder / "none.cds";  // nothing there yet: saved as it is
  EXPECT_TRUE(core::ResolveSaveTarget(path));
  EXPECT_EQ(path, folder / "none.cds");
  path = folder / "loop";
  EXPECT_FALSE(core::ResolveSaveTarget(path));
}

}  // namespace
