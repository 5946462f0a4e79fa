// The program copied into folders whose names no code page conversion
// survives, run under three locales: it must bind, load and write exactly
// the files of its own folder, never a look-alike sibling's or its parent's.
// And the end of the program saves posted changes that a failed save kept.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "TestLocales.h"
#include "core/String.h"

extern char** environ;

namespace {

using testing_support::ReadBytes;
using testing_support::ScopedLocaleEnvironment;
using testing_support::TempFolder;
using testing_support::TestLocales;
using testing_support::WriteBytes;

// café, bytes that are no UTF-8, an emoji, the Big5 character A4 5C, UTF-8
// 中 (Big5 sees a lone lead byte at its end) and a lone Big5 lead byte.
const char* const kFolderNames[] = {
    "caf\xc3\xa9", "\xff\xfe", "\xf0\x9f\x98\x80", "\xa4\x5c", "\xe4\xb8\xad", "d\xa4",
};

struct ChildRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadText(const std::string& path) {
  const core::Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs `program` with `args` in `cwd`, offscreen, with the steps (for the
// scripted program); its output goes through files of `scratch`.
ChildRun Spawn(const std::string& program, std::vector<std::string> args, const std::string& cwd,
               const TempFolder& scratch, const std::string& steps = "") {
  setenv("CDS_TEST_STEPS", steps.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
  const std::string outPath = scratch / "out";
  const std::string errPath = scratch / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ChildRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  unsetenv("CDS_TEST_STEPS");
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  return run;
}

ChildRun RunProgram(const std::string& program, const std::string& steps,
                    const TempFolder& scratch) {
  return Spawn(program, {}, scratch.path(), scratch, steps);
}

// A valid dataset file of `records` records, made by the tool.
core::Bytes MakeDataset(int records) {
  TempFolder scratch;
  const ChildRun run =
      Spawn(CDSTOOL_PATH, {"generate", "made.cds", "--records", std::to_string(records)},
            scratch.path(), scratch);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return ReadBytes(scratch / "made.cds");
}

// The tool's count of records in `path`.
std::string RecordsLine(const std::string& path) {
  TempFolder scratch;
  const ChildRun run = Spawn(CDSTOOL_PATH, {"info", path}, scratch.path(), scratch);
  const std::size_t at = run.out.find("records: ");
  return at == std::string::npos ? run.err : run.out.substr(at, run.out.find('\n', at) - at);
}

// Files are dated far back before a run, so that a rewrite shows in the
// date (inode numbers are reused from one rewrite to the next).
constexpr time_t kLongAgo = 1000;

void DateLongAgo(const std::string& path) {
  const struct timespec times[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

bool Rewritten(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_mtim.tv_sec != kLongAgo;
}

// A folder holding the program as "cdstimer", its engine library and a
// valid dataset file.
void InstallProgram(const std::string& folder, const core::Bytes& dataset) {
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  std::filesystem::copy_file(CDS_SCRIPTED_PROGRAM, folder + "/cdstimer");
  std::filesystem::copy_file(CDS_ENGINE_LIBRARY, folder + "/libcdsengine.so");
  WriteBytes(folder + "/xxx.cds", dataset);
}

class ProgramFolderTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!TestLocales::Get().whyMissing().empty()) GTEST_SKIP() << TestLocales::Get().whyMissing();
    dataset_ = MakeDataset(3);
  }
  core::Bytes dataset_;
};

TEST_P(ProgramFolderTest, TheProgramUsesExactlyItsOwnFolder) {
  ScopedLocaleEnvironment locale(GetParam());
  for (const char* name : kFolderNames) {
    SCOPED_TRACE(::testing::PrintToString(std::string(name)));
    TempFolder parent;
    TempFolder scratch;
    const std::string home = parent / name;
    InstallProgram(home, dataset_);
    // A sibling named as a lossy conversion would name it, holding a file
    // and a library that must never be touched or loaded.
    const std::string decoy = parent / ("caf?");
    InstallProgram(decoy, dataset_);
    WriteBytes(decoy + "/libcdsengine.so", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'L', 'F'});
    DateLongAgo(home + "/xxx.cds");
    DateLongAgo(decoy + "/xxx.cds");

    const ChildRun run = RunProgram(home + "/cdstimer", "1,2", scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "step 1\nstep 2\n");
    // Boxes come out as "[caption]" and their text.
    EXPECT_EQ(run.err.find("[cdstimer]"), std::string::npos) << run.err;
    // Each press and the end rewrote the program's own file, and only it.
    EXPECT_TRUE(Rewritten(home + "/xxx.cds"));
    EXPECT_FALSE(Rewritten(decoy + "/xxx.cds"));
    EXPECT_EQ(ReadBytes(decoy + "/xxx.cds"), dataset_);
    EXPECT_FALSE(std::filesystem::exists(parent / "xxx.cds"));
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, ProgramFolderTest,
                         ::testing::Values("C.UTF-8", "zh_TW.UTF-8", "zh_TW.BIG5"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '.' || c == '-') c = '_';
                           }
                           return name;
                         });

// A posted record, a save refused by a read-only file, the file writable
// again, and the program ended: by closing the window, or by SIGTERM while
// the box of the refused save is up. Either end writes the record.
TEST(ProgramEndTest, KeptChangesReachTheFileWhenTheProgramEnds) {
  struct Case {
    const char* steps;
    const char* printed;
  } cases[] = {
      {"1,insert,ro,2,rw", "step 1\nstep insert\nstep ro\nstep 2\nstep rw\n"},
      {"1,insert,ro,term-at-box,2,rw", "step 1\nstep insert\nstep ro\nstep term-at-box\nstep 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    TempFolder parent;
    TempFolder scratch;
    const std::string home = parent / "home";
    InstallProgram(home, MakeDataset(3));
    const ChildRun run = RunProgram(home + "/cdstimer", c.steps, scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.printed);
    EXPECT_NE(run.err.find("Cannot create file " + home + "/xxx.cds"), std::string::npos)
        << run.err;
    EXPECT_EQ(RecordsLine(home + "/xxx.cds"), "records: 4");
  }
}

}  // namespace
