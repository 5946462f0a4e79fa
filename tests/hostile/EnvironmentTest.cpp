// The dataset opened and closed on everything but a good file: nothing at
// the path, an empty file, a directory, a FIFO, a device, a link loop, files
// and folders it may not read or write, a read-only file system, and an
// engine library that is missing or broken. Every case runs in a fresh
// child process, which must end normally, in time, with the exact texts.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace hostile {
namespace {

using testing_support::ChildPlace;
using testing_support::ChildResult;
using testing_support::FindSetpriv;
using testing_support::ReadBytes;
using testing_support::RunThisExecutable;
using testing_support::TempFolder;
using testing_support::WriteBytes;

constexpr int kChildSeconds = 30;
const char kMissing[] = "EDatabaseError: ClientDataSet1: Missing data provider or data packet";
const char kEngineMissing[] = "Exception: Error loading MIDAS.DLL";

std::string CannotCreate(const std::string& path) {
  return "EFCreateError: Cannot create file " + path;
}
std::string CannotOpen(const std::string& path) { return "EFOpenError: Cannot open file " + path; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the steps in a child and checks it ended by itself, in time.
std::vector<std::string> RunSteps(const std::string& file, const std::vector<std::string>& steps,
                                  bool unprivileged = false, const ChildPlace& place = {}) {
  std::vector<std::string> args = {file};
  args.insert(args.end(), steps.begin(), steps.end());
  const ChildResult r = RunThisExecutable(args, unprivileged, kChildSeconds, place);
  EXPECT_FALSE(r.timed_out) << "the child hung; its output so far:\n" << r.output << r.errors;
  EXPECT_TRUE(r.exited && r.exit_code == 0)
      << "the child ended with signal " << r.signal << " / code " << r.exit_code << ":\n"
      << r.output << r.errors;
  return Lines(r.output);
}

std::string BinDir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

class EnvironmentTest : public ::testing::Test {
 protected:
  // The unprivileged child must be able to reach into the folder.
  EnvironmentTest() { dir_.OpenToOthers(); }
  std::string file() const { return dir_ / "xxx.cds"; }
  // A valid file of three records, made through the dataset in a child.
  std::vector<unsigned char> MakeValidFile() {
    EXPECT_EQ(RunSteps(file(), {"make"}), std::vector<std::string>{"make: ok"});
    std::vector<unsigned char> bytes = ReadBytes(file());
    EXPECT_FALSE(bytes.empty());
    return bytes;
  }
  // Sets up nobody_: a copy of this executable with the engine beside it
  // in a folder of its own that every user can reach, since the build tree
  // may lie where only its owner can enter (a checkout in root's home).
  void RequireSetpriv() {
    if (FindSetpriv().empty()) GTEST_SKIP() << "SKIPPED: setpriv is not installed";
    reachable_.OpenToOthers();
    nobody_.program = reachable_ / "hostile_environment";
    const auto readable = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                          std::filesystem::perms::others_read;
    std::filesystem::copy_file("/proc/self/exe", nobody_.program);
    std::filesystem::permissions(nobody_.program, readable | std::filesystem::perms::group_exec |
                                                      std::filesystem::perms::others_exec);
    std::filesystem::copy_file(BinDir() + "/libcdsengine.so", reachable_ / "libcdsengine.so");
    std::filesystem::permissions(reachable_ / "libcdsengine.so", readable);
    // The unprivileged user must be able to run the copy and load its engine.
    probe_.OpenToOthers();
    const std::string probeFile = probe_ / "xxx.cds";
    ASSERT_EQ(RunSteps(probeFile, {"make"}), std::vector<std::string>{"make: ok"});
    const ChildResult probe = RunThisExecutable({probeFile, "open"}, true, kChildSeconds, nobody_);
    // Its final save may fail in root's folder; the open is what counts.
    if (!probe.exited || probe.exit_code != 0 || probe.output.rfind("open: ok 3\n", 0) != 0) {
      GTEST_SKIP() << "SKIPPED: the unprivileged user cannot run the test's copy in "
                   << reachable_.path() << " (is the temporary folder reachable?): " << probe.output
                   << probe.errors;
    }
  }

  TempFolder dir_{"cds-hostile"};
  TempFolder reachable_{"cds-hostile-program"};
  TempFolder probe_{"cds-hostile-probe"};
  ChildPlace nobody_;
};

TEST_F(EnvironmentTest, NoFileIsMissingDataAndLeavesAnEmptyFile) {
  EXPECT_EQ(RunSteps(file(), {"open", "open"}),
            (std::vector<std::string>{std::string("open: ") + kMissing,
                                      std::string("open: ") + kMissing}));
  struct stat st {};
  ASSERT_EQ(stat(file().c_str(), &st), 0) << "the clean-up close should create the file";
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(EnvironmentTest, EmptyFileIsMissingData) {
  WriteBytes(file(), {});
  EXPECT_EQ(RunSteps(file(), {"open"}), std::vector<std::string>{std::string("open: ") + kMissing});
  EXPECT_TRUE(ReadBytes(file()).empty());
}

TEST_F(EnvironmentTest, DirectoryCountsAsNoFileAndCannotBeReplaced) {
  ASSERT_EQ(mkdir(file().c_str(), 0755), 0);
  EXPECT_EQ(
      RunSteps(file(), {"open", "open"}),
      (std::vector<std::string>{"open: " + CannotCreate(file()), "open: " + CannotCreate(file())}));
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST_F(EnvironmentTest, FifoDoesNotBlock) {
  ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
  EXPECT_EQ(RunSteps(file(), {"open"}), std::vector<std::string>{"open: " + CannotOpen(file())});
}

TEST_F(EnvironmentTest, DeviceBehindALinkIsNotRead) {
  // A null device of our own, so nothing can touch the system's.
  const std::string device = dir_ / "null-device";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "SKIPPED: cannot make a device node here: " << std::strerror(errno);
  ASSERT_EQ(symlink(device.c_str(), file().c_str()), 0);
  EXPECT_EQ(RunSteps(file(), {"open"}), std::vector<std::string>{"open: " + CannotOpen(file())});
}

TEST_F(EnvironmentTest, SymbolicLinkLoopCountsAsNoFileAndCannotBeReplaced) {
  const std::string other = dir_ / "loop";
  ASSERT_EQ(symlink(other.c_str(), file().c_str()), 0);
  ASSERT_EQ(symlink(file().c_str(), other.c_str()), 0);
  // Nothing can be read through the loop, and the clean-up close cannot
  // write through it either; its message replaces the open's.
  EXPECT_EQ(RunSteps(file(), {"open"}), std::vector<std::string>{"open: " + CannotCreate(file())});
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_TRUE(std::filesystem::is_symlink(other));
}

TEST_F(EnvironmentTest, ReadOnlyFileOpensButCannotBeSaved) {
  const std::vector<unsigned char> before = MakeValidFile();
  ASSERT_EQ(chmod(file().c_str(), 0444), 0);
  // Every second press fails at its close; the one after it opens the data
  // kept in memory.
  EXPECT_EQ(RunSteps(file(), {"open", "close", "open", "close"}),
            (std::vector<std::string>{"open: ok 3", "close: " + CannotCreate(file()), "open: ok 3",
                                      "close: " + CannotCreate(file())}));
  EXPECT_EQ(ReadBytes(file()), before);
}

TEST_F(EnvironmentTest, UnreadableFileForAnUnprivilegedUser) {
  RequireSetpriv();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<unsigned char> before = MakeValidFile();
  ASSERT_EQ(chmod(file().c_str(), 0000), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  // The read fails, and the clean-up close leaves the file it could not
  // read alone.
  EXPECT_EQ(
      RunSteps(file(), {"open", "open"}, true, nobody_),
      (std::vector<std::string>{"open: " + CannotOpen(file()), "open: " + CannotOpen(file())}));
  EXPECT_EQ(ReadBytes(file()), before);
}

TEST_F(EnvironmentTest, ReadOnlyFolderForAnUnprivilegedUser) {
  RequireSetpriv();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<unsigned char> before = MakeValidFile();
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);  // root's: others may read, not write
  EXPECT_EQ(RunSteps(file(), {"open", "close", "open", "close"}, true, nobody_),
            (std::vector<std::string>{"open: ok 3", "close: " + CannotCreate(file()), "open: ok 3",
                                      "close: " + CannotCreate(file())}));
  EXPECT_EQ(ReadBytes(file()), before);
  // Nothing of the failed saves is left beside the file.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(EnvironmentTest, ReadOnlyFileSystem) {
  const std::string mount_point = dir_ / "ro";
  ASSERT_EQ(mkdir(mount_point.c_str(), 0755), 0);
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
    GTEST_SKIP() << "SKIPPED: cannot mount a tmpfs here: " << std::strerror(errno);
  dir_.AddMount(mount_point);
  const std::string path = mount_point + "/xxx.cds";
  ASSERT_EQ(RunSteps(path, {"make"}), std::vector<std::string>{"make: ok"});
  const std::vector<unsigned char> before = ReadBytes(path);
  ASSERT_EQ(mount("tmpfs", mount_point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0)
      << std::strerror(errno);
  EXPECT_EQ(RunSteps(path, {"open", "close", "open", "close"}),
            (std::vector<std::string>{"open: ok 3", "close: " + CannotCreate(path), "open: ok 3",
                                      "close: " + CannotCreate(path)}));
  EXPECT_EQ(ReadBytes(path), before);
}

// -- The engine library, looked for first where the seam points --

struct BadLibrary {
  const char* name;
  // Makes the file at `path`; empty `path` means: leave nothing there.
  void (*make)(const std::string& path);
};

void PrintTo(const BadLibrary& library, std::ostream* out) { *out << library.name; }

void MakeNothing(const std::string&) {}
void MakeEmpty(const std::string& path) { WriteBytes(path, {}); }
void MakeText(const std::string& path) {
  const std::string text = "this is a text file, not a shared library\n";
  WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}
void MakeTruncated(const std::string& path) {
  std::vector<unsigned char> library = ReadBytes(BinDir() + "/libcdsengine.so");
  ASSERT_GT(library.size(), 4096u);
  library.resize(library.size() / 2);
  WriteBytes(path, library);
}
void CopyOf(const std::string& name, const std::string& path) {
  std::vector<unsigned char> library = ReadBytes(BinDir() + "/" + name);
  ASSERT_FALSE(library.empty()) << name << " is not beside the test";
  WriteBytes(path, library);
}
void MakeWithoutEntryPoint(const std::string& path) { CopyOf("libhostile_no_entry.so", path); }
void MakeWithoutVersion(const std::string& path) { CopyOf("libhostile_null_api.so", path); }
void MakeOtherVersion(const std::string& path) { CopyOf("libhostile_other_version.so", path); }
void MakeShortTable(const std::string& path) { CopyOf("libhostile_short_table.so", path); }

class BrokenEngineTest : public EnvironmentTest,
                         public ::testing::WithParamInterface<BadLibrary> {};

// A usable engine lies in the working directory and in LD_LIBRARY_PATH all
// along: the library is taken from its one place or not at all.
TEST_P(BrokenEngineTest, FailsTheOpenLeavesTheFileAndIsTriedAgain) {
  const std::vector<unsigned char> before = MakeValidFile();
  const std::string library = dir_ / "libcdsengine.so";
  GetParam().make(library);
  const std::string planted = dir_ / "planted";
  ASSERT_EQ(mkdir(planted.c_str(), 0755), 0);
  CopyOf("libcdsengine.so", planted + "/libcdsengine.so");
  const ChildPlace lookAlikes{planted, planted, ""};
  EXPECT_EQ(RunSteps(file(), {"engine=" + library, "open", "open"}, false, lookAlikes),
            (std::vector<std::string>{"engine=" + library + ": ok",
                                      std::string("open: ") + kEngineMissing,
                                      std::string("open: ") + kEngineMissing}));
  EXPECT_EQ(ReadBytes(file()), before) << "the clean-up close must write back the bytes it read";
  // Nothing of the failure is remembered: in the same process, the next
  // open with the library back in its place succeeds.
  EXPECT_EQ(RunSteps(file(), {"engine=" + library, "open", "engine=", "open"}),
            (std::vector<std::string>{"engine=" + library + ": ok",
                                      std::string("open: ") + kEngineMissing, "engine=: ok",
                                      "open: ok 3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, BrokenEngineTest,
    ::testing::Values(BadLibrary{"missing", MakeNothing}, BadLibrary{"empty", MakeEmpty},
                      BadLibrary{"not_a_library", MakeText}, BadLibrary{"truncated", MakeTruncated},
                      BadLibrary{"no_entry_point", MakeWithoutEntryPoint},
                      BadLibrary{"no_interface_version", MakeWithoutVersion},
                      BadLibrary{"other_interface_version", MakeOtherVersion},
                      BadLibrary{"table_shorter_than_declared", MakeShortTable}),
    [](const ::testing::TestParamInfo<BadLibrary>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hostile
