// One program at a time holds a dataset file's data: a second program's
// open fails as any refused open does, and succeeds once the first has let
// go (its close, its end, its death). The tool's readers read beside the
// holder; every writer of the tool that would replace the held file is
// refused and leaves it as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "SingleThreadedFork.h"
#include "ToolRunner.h"
#include "core/Exceptions.h"
#include "data/EngineLibrary.h"
#include "data/TClientDataSet.h"

namespace {

using cdstool::testing::ReadFile;
using cdstool::testing::RunTool;
using cdstool::testing::ScratchFolder;
using cdstool::testing::ToolResult;

const std::string kRefused = "cdstool: Cannot change file x.cds: it is open in another program\n";

std::unique_ptr<data::TClientDataSet> ProgramDataSet(const std::string& path) {
  data::SetEngineLibraryPathOverride(CDS_ENGINE_LIBRARY);
  auto dataSet = std::make_unique<data::TClientDataSet>(nullptr);
  dataSet->SetName("ClientDataSet1");
  dataSet->SetFileName(core::String(path));
  return dataSet;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// The second program's open: refused as an open the file cannot serve.
void ExpectOpenRefused(data::TClientDataSet& second, const std::string& path) {
  try {
    second.Open();
    ADD_FAILURE() << "a second holder opened " << path;
  } catch (const core::EFOpenError& e) {
    EXPECT_EQ(e.Message(), core::String("Cannot open file " + path));
  }
  EXPECT_FALSE(second.Active());
}

class HolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunTool(folder, {"generate", "x.cds", "--records", "50"}).exitCode, 0);
    ASSERT_EQ(symlink("x.cds", (folder / "link.cds").c_str()), 0);
  }
  ScratchFolder folder;
};

TEST_F(HolderTest, ASecondProgramIsRefusedUntilTheFirstClosesAlsoThroughALink) {
  for (const char* secondName : {"x.cds", "link.cds"}) {
    SCOPED_TRACE(secondName);
    auto first = ProgramDataSet(folder / "x.cds");
    auto second = ProgramDataSet(folder / secondName);
    first->Open();
    ExpectOpenRefused(*second, folder / secondName);
    // The first program's command (close, open) keeps its hold.
    first->Close();
    first->Open();
    ExpectOpenRefused(*second, folder / secondName);
    // Its close without a reopen lets go.
    first->Close();
    second->Open();
    EXPECT_EQ(second->RecordCount(), 50);
    ExpectOpenRefused(*first, folder / "x.cds");
    second->Close();
  }
}

TEST_F(HolderTest, AHolderThatDiesLetsGo) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = testing_support::ForkWhenSingleThreaded();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto holder = ProgramDataSet(folder / "x.cds");
    holder->Open();
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the holder did not open";
  close(ready[0]);
  auto second = ProgramDataSet(folder / "link.cds");
  ExpectOpenRefused(*second, folder / "link.cds");
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  second->Open();
  EXPECT_EQ(second->RecordCount(), 50);
}

TEST_F(HolderTest, EveryWriterOfTheToolIsRefusedWhileTheProgramHoldsTheFile) {
  ASSERT_EQ(RunTool(folder, {"generate", "in.cds", "--records", "7"}).exitCode, 0);
  ASSERT_EQ(RunTool(folder, {"convert", "in.cds", "in.xml"}).exitCode, 0);
  ASSERT_EQ(RunTool(folder, {"export", "in.cds", "--out", "in.csv"}).exitCode, 0);
  ASSERT_EQ(RunTool(folder, {"export", "in.cds", "--sqlite", "in.db", "--table", "T"}).exitCode, 0);
  const std::vector<std::vector<std::string>> writers = {
      {"generate", "x.cds", "--records", "7", "--force"},
      {"import", "in.csv", "x.cds", "--force"},
      {"import", "in.db", "--table", "T", "x.cds", "--force"},
      {"convert", "in.cds", "x.cds", "--force"},
      {"convert", "in.xml", "x.cds", "--force"},
      {"set-param", "x.cds", "A=1"},
      {"set-field", "x.cds", "t1", "width=5"},
  };
  for (const std::vector<std::string>& writer : writers) {
    SCOPED_TRACE(writer[0] + " " + writer[1]);
    auto program = ProgramDataSet(folder / "x.cds");
    program->Open();
    const std::string before = ReadFile(folder / "x.cds");
    const ino_t inode = InodeOf(folder / "x.cds");
    const ToolResult refused = RunTool(folder, writer);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, kRefused);
    EXPECT_EQ(ReadFile(folder / "x.cds"), before);
    EXPECT_EQ(InodeOf(folder / "x.cds"), inode);
    // The readers read beside it.
    EXPECT_EQ(RunTool(folder, {"verify", "x.cds"}).out, "ok\n");
    EXPECT_EQ(RunTool(folder, {"info", "x.cds"}).exitCode, 0);
    EXPECT_EQ(RunTool(folder, {"export", "x.cds", "--out", "x.csv"}).exitCode, 0);
    program->Close();
    program.reset();
    const ToolResult done = RunTool(folder, writer);
    EXPECT_EQ(done.exitCode, 0) << done.err;
  }
}

}  // namespace
