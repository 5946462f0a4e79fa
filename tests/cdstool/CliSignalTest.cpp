// SIGINT, SIGTERM, SIGHUP (and SIGPIPE) stop the tool with 128 + the signal
// and leave none of its temporary files behind: caught while it waits on
// standard input (its copy of it exists), on a pipe it writes a dataset to
// (the saved form waits in a temporary file), in the middle of bench's
// cycles (its copy of the dataset exists), and while set-param, set-field,
// merge and revert write the new file that replaces their dataset.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "ToolRunner.h"
#include "data/TClientDataSet.h"

namespace cdstool::testing {
namespace {

struct SignalCase {
  const char* name;
  int signal;
  int exitCode;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

bool IsEmptyFolder(const std::string& path) { return std::filesystem::is_empty(path); }

// Waits until the tool has made its temporary folder; false when the tool
// ended first or never made one (a guard against hanging, not a measure).
bool AwaitTemporaryFolder(const std::string& tmp, pid_t pid) {
  for (int i = 0; i < 6000; ++i) {
    if (!IsEmptyFolder(tmp)) return true;
    if (kill(pid, 0) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class CliSignalTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  // Starts the tool with its temporary files in a folder of its own,
  // signals it once they exist, and checks the exit code and that the
  // folder is empty again.
  void StopAndCheck(const ScratchFolder& folder, const std::vector<std::string>& args, ToolIo io) {
    const std::string tmp = folder / "tmp";
    std::filesystem::create_directory(tmp);
    io.env.push_back("TMPDIR=" + tmp);
    const pid_t pid = StartTool(folder, args, io);
    const bool started = AwaitTemporaryFolder(tmp, pid);
    kill(pid, GetParam().signal);
    const int status = WaitTool(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), GetParam().exitCode) << ReadFile(folder / ".tool-stderr");
    ASSERT_TRUE(started) << "no temporary folder appeared";
    EXPECT_TRUE(IsEmptyFolder(tmp));
  }
};

TEST_P(CliSignalTest, WaitingOnStandardInput) {
  ScratchFolder folder;
  ASSERT_EQ(mkfifo((folder / "in").c_str(), 0600), 0);
  ToolIo io;
  io.in = folder / "in";  // holds no data and stays open: the tool waits
  StopAndCheck(folder, {"import", "-", "out.cds"}, io);
  EXPECT_FALSE(Exists(folder / "out.cds"));
}

TEST_P(CliSignalTest, WritingToAPipe) {
  ScratchFolder folder;
  ASSERT_EQ(RunTool(folder, {"generate", "good.cds", "--records", "10"}).exitCode, 0);
  // Nobody reads the pipe, so the tool waits to open it with the dataset
  // saved in its temporary folder.
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  StopAndCheck(folder, {"convert", "good.cds", "pipe"}, {});
}

TEST_P(CliSignalTest, DuringBench) {
  ScratchFolder folder;
  ASSERT_EQ(RunTool(folder, {"generate", "good.cds", "--records", "1000"}).exitCode, 0);
  StopAndCheck(folder, {"bench", "good.cds", "--cycles", "1000000"}, {});
}

// True once a save's temporary file of `target` is in `folder`; false when
// the tool ended first (a guard against waiting for ever, not a measure).
bool AwaitSaveTemporary(const ScratchFolder& folder, const std::string& target, pid_t pid) {
  for (;;) {
    for (const std::string& name : folder.Names()) {
      if (name.starts_with("." + target + ".") && name.ends_with(".tmp")) return true;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0) return false;
  }
}

// set-param and set-field replace their dataset, export --out its CSV file.
TEST_P(CliSignalTest, DuringTheSaveOfAChangeInPlaceOrAnExport) {
  ScratchFolder folder;
  // Large enough that its save takes a while to write.
  ASSERT_EQ(RunTool(folder, {"generate", "x.cds", "--records", "100000"}).exitCode, 0);
  {
    // A logged change, so that merge and revert have something to write.
    data::TClientDataSet dataSet(nullptr);
    dataSet.SetFileName((folder / "x.cds").c_str());
    dataSet.Open();
    dataSet.Delete();
    dataSet.Close();
  }
  const std::string before = ReadFile(folder / "x.cds");
  const struct {
    std::vector<std::string> args;
    std::string target;
  } cases[] = {{{"set-param", "x.cds", "A=1"}, "x.cds"},
               {{"set-field", "x.cds", "t1", "width=5"}, "x.cds"},
               {{"merge", "x.cds"}, "x.cds"},
               {{"revert", "x.cds"}, "x.cds"},
               {{"export", "x.cds", "--out", "out.csv"}, "out.csv"}};
  for (const auto& [args, target] : cases) {
    SCOPED_TRACE(args[0]);
    bool caught = false;
    // The save may end before it is seen; each try that misses it is a
    // save that went through, which is put back for the next.
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
      const pid_t pid = StartTool(folder, args, Discarded());
      caught = AwaitSaveTemporary(folder, target, pid);
      if (!caught) {
        WriteFile(folder / "x.cds", before);
        std::filesystem::remove(folder / "out.csv");
        continue;
      }
      kill(pid, GetParam().signal);
      const int status = WaitTool(pid);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      // A save that renamed its file before the signal arrived has changed
      // the dataset; one stopped before leaves it as it was.
      EXPECT_EQ(WEXITSTATUS(status), GetParam().exitCode);
      if (ReadFile(folder / "x.cds") != before) WriteFile(folder / "x.cds", before);
      std::filesystem::remove(folder / "out.csv");
    }
    ASSERT_TRUE(caught) << "no save was seen under way";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"x.cds"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CliSignalTest,
    ::testing::Values(SignalCase{"Interrupt", SIGINT, 130}, SignalCase{"Terminate", SIGTERM, 143},
                      SignalCase{"HangUp", SIGHUP, 129}, SignalCase{"BrokenPipe", SIGPIPE, 141}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cdstool::testing
