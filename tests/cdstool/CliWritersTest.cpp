// Writers that see each other: two changes of one file at once both land,
// a file the program holds open is refused by name, and the read-only
// commands read the file itself (no copy in the temporary folder, no write).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ToolRunner.h"
#include "core/OpenedFile.h"

namespace cdstool::testing {
namespace {

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(CliWritersTest, TwoChangesAtOnceBothLand) {
  ScratchFolder folder;
  ASSERT_EQ(RunTool(folder, {"generate", "x.cds", "--records", "2000"}).exitCode, 0);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const std::string value = std::to_string(round);
    const pid_t a = StartTool(folder, {"set-param", "x.cds", "A=" + value}, Discarded());
    const std::string width = std::to_string(round + 11);
    const pid_t b = StartTool(folder, {"set-field", "x.cds", "t1", "width=" + width}, Discarded());
    EXPECT_EQ(WaitTool(a), 0);  // a wait status of 0: exit code 0
    EXPECT_EQ(WaitTool(b), 0);
    const std::string info = RunTool(folder, {"info", "x.cds"}).out;
    EXPECT_NE(info.find("  A=" + value + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("width=" + width), std::string::npos) << info;
  }
}

// The program holds this lock on its file from an open to the close.
TEST(CliWritersTest, AFileHeldOpenIsRefusedByNameAndLeftAsItIs) {
  ScratchFolder folder;
  ASSERT_EQ(RunTool(folder, {"generate", "x.cds", "--records", "3"}).exitCode, 0);
  const std::string before = ReadFile(folder / "x.cds");
  auto held =
      std::make_unique<core::OpenedFile>(folder / "x.cds", core::OpenedFile::Purpose::kRead);
  ASSERT_NE(held, nullptr);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set-param", "x.cds", "A=1"},
        std::vector<std::string>{"set-field", "x.cds", "t1", "width=5"},
        std::vector<std::string>{"merge", "x.cds"}, std::vector<std::string>{"revert", "x.cds"}}) {
    SCOPED_TRACE(args[0]);
    const ToolResult result = RunTool(folder, args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "cdstool: Cannot change file x.cds: it is open in another program\n");
    EXPECT_EQ(ReadFile(folder / "x.cds"), before);
  }
  // Reading is no change: it goes on beside the program.
  EXPECT_EQ(RunTool(folder, {"verify", "x.cds"}).out, "ok\n");
  held.reset();
  EXPECT_EQ(RunTool(folder, {"set-param", "x.cds", "A=1"}).exitCode, 0);
}

// No temporary folder to be had, a file nobody may write: the read-only
// commands still work, and the file is neither copied nor rewritten.
TEST(CliWritersTest, ReadOnlyCommandsReadTheFileInPlace) {
  ScratchFolder folder;
  ASSERT_EQ(RunTool(folder, {"generate", "x.cds", "--records", "3"}).exitCode, 0);
  WriteFile(folder / "junk.cds", "not a packet");
  ASSERT_EQ(chmod((folder / "x.cds").c_str(), 0444), 0);
  ASSERT_EQ(chmod((folder / "junk.cds").c_str(), 0444), 0);
  const struct stat before = StatOf(folder / "x.cds");
  const struct stat junkBefore = StatOf(folder / "junk.cds");
  const char* tmpdir = getenv("TMPDIR");
  const std::string savedTmpdir = tmpdir ? tmpdir : "";
  setenv("TMPDIR", (folder / "junk.cds").c_str(), 1);  // a file: no folder can go there

  EXPECT_EQ(RunTool(folder, {"verify", "x.cds"}).out, "ok\n");
  const ToolResult info = RunTool(folder, {"info", "x.cds"});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("records: 3\n"), std::string::npos) << info.out;
  const ToolResult exported = RunTool(folder, {"export", "x.cds", "--out", "x.csv"});
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_EQ(RunTool(folder, {"verify", "junk.cds"}).exitCode, 1);

  if (tmpdir) {
    setenv("TMPDIR", savedTmpdir.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  const struct stat after = StatOf(folder / "x.cds");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(StatOf(folder / "junk.cds").st_ino, junkBefore.st_ino);
  EXPECT_EQ(ReadFile(folder / "junk.cds"), "not a packet");
}

}  // namespace
}  // namespace cdstool::testing
