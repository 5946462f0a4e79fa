// SIGINT, SIGTERM, SIGHUP (and SIGPIPE) stop the tool with 128 + the signal
// and leave none of its temporary files behind: caught while it waits on
// standard input (its copy of it exists), on a pipe it writes a dataset to
// (the saved form waits in a temporary file), and in the middle of bench's
// cycles (its copy of the dataset exists).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "ToolRunner.h"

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

INSTANTIATE_TEST_SUITE_P(
    Signals, CliSignalTest,
    ::testing::Values(SignalCase{"Interrupt", SIGINT, 130}, SignalCase{"Terminate", SIGTERM, 143},
                      SignalCase{"HangUp", SIGHUP, 129}, SignalCase{"BrokenPipe", SIGPIPE, 141}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cdstool::testing
