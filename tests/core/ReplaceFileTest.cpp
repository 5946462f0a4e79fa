/*
 * Checks saves through core::ReplaceFile against real files in a temporary folder, a fresh one for
 * each test. Most tests put old content in place, save over it and compare the bytes, the
 * permission bits and the folder's list of names, so a stray temporary file fails them as surely
 * as wrong content. The last two tests put a scripted FileIo under the save with SetFileIo to make
 * writes fail, stop short or be interrupted. That object lives on the test's stack, so it is taken
 * out again before the test ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/Files.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Eight bytes against three: overwriting in place without cutting the file would leave "new data".
const core::Bytes kOld = {'o', 'l', 'd', ' ', 'd', 'a', 't', 'a'};
const core::Bytes kNew = {'n', 'e', 'w'};

// Follows links, and drops the file type bits: a regular file's 0100640 comes back as 0640. If
// stat fails, the zeroed struct gives 0 and the test is marked failed.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Passes only for EFCreateError with exactly this message; another exception type escapes and
// fails the calling test.
void ExpectCreateRefused(const std::string& path) {
  try {
    core::ReplaceFile(path, kNew);
    ADD_FAILURE() << "replaced " << path;
  } catch (const core::EFCreateError& e) {
    EXPECT_EQ(e.Message(), core::String("Cannot create file " + path));
  }
}

TEST(ReplaceFileTest, CreatesAndReplacesWithExactlyTheBytes) {
  TempFolder folder;
  std::string path = folder / "xxx.cds";
  core::ReplaceFile(path, kOld);
  EXPECT_EQ(ReadBytes(path), kOld);
  core::ReplaceFile(path, kNew);  // Shorter: nothing of the old is left over.
  EXPECT_EQ(ReadBytes(path), kNew);
  core::ReplaceFile(path, core::Bytes{});
  EXPECT_EQ(ReadBytes(path), core::Bytes{});
  core::Bytes large = testing_support::RandomBytes((3u << 20) + 17, 3);  // Several writes.
  core::ReplaceFile(path, large);
  EXPECT_EQ(ReadBytes(path), large);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"xxx.cds"});
}

TEST(ReplaceFileTest, KeepsThePermissionBitsOfTheReplacedFile) {
  TempFolder folder;
  std::string path = folder / "xxx.cds";
  // Under this mask a newly created file gets no group or other bits, so 0640, 0666 and 0602
  // survive only if the save sets the mode itself.
  mode_t savedMask = umask(077);
  // Each mode has the owner's write bit, which the save requires and which lets WriteBytes refill
  // the file in the next round.
  for (mode_t mode : {0640, 0666, 0200, 0602}) {
    SCOPED_TRACE(mode);
    WriteBytes(path, kOld);
    chmod(path.c_str(), mode);
    core::ReplaceFile(path, kNew);
    EXPECT_EQ(ModeOf(path), mode);
  }
  umask(savedMask);
}

TEST(ReplaceFileTest, RefusesAReadOnlyFileEvenForTheSuperuser) {
  TempFolder folder;
  std::string path = folder / "xxx.cds";
  // None of these has a write bit. The superuser passes the system's own access check, so the
  // refusal has to come from looking at the mode.
  for (mode_t mode : {0444, 0400, 0000, 0555}) {
    SCOPED_TRACE(mode);
    WriteBytes(path, kOld);
    chmod(path.c_str(), mode);
    ExpectCreateRefused(path);
    EXPECT_EQ(ModeOf(path), mode);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"xxx.cds"});
    chmod(path.c_str(), 0644);  // So that an unprivileged run can read it back.
    EXPECT_EQ(ReadBytes(path), kOld);
  }
}

TEST(ReplaceFileTest, RefusesAFolderOrOtherEntryInPlace) {
  TempFolder folder;
  std::string dir = folder / "xxx.cds";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  ExpectCreateRefused(dir);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // Opening a fifo for writing can block until a reader comes, so this must be refused without
  // waiting.
  std::string fifo = folder / "fifo.cds";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ExpectCreateRefused(fifo);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));

  // A link to itself never reaches a file, so following it has to end in a refusal.
  std::string loop = folder / "loop.cds";
  ASSERT_EQ(symlink("loop.cds", loop.c_str()), 0);
  ExpectCreateRefused(loop);
  ExpectCreateRefused(folder / "missing-folder/xxx.cds");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"fifo.cds", "loop.cds", "xxx.cds"}));
}

TEST(ReplaceFileTest, ReplacesThroughSymbolicLinks) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "real").c_str(), 0755), 0);
  std::string target = folder / "real/data.cds";
  WriteBytes(target, kOld);
  // Absolute, relative, and a chain of two links.
  ASSERT_EQ(symlink(target.c_str(), (folder / "absolute.cds").c_str()), 0);
  // A relative target counts from the folder that holds the link, not from the working directory.
  ASSERT_EQ(symlink("real/data.cds", (folder / "relative.cds").c_str()), 0);
  ASSERT_EQ(symlink("relative.cds", (folder / "chain.cds").c_str()), 0);
  for (const char* link : {"absolute.cds", "relative.cds", "chain.cds"}) {
    SCOPED_TRACE(link);
    // Puts the old bytes back, or the previous link's save would make this round pass.
    WriteBytes(target, kOld);
    core::ReplaceFile(folder / link, kNew);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / link));
    EXPECT_EQ(ReadBytes(target), kNew);
    EXPECT_EQ(ReadBytes(folder / link), kNew);
  }
  // A link to a file that does not exist yet creates that file.
  ASSERT_EQ(symlink("real/later.cds", (folder / "dangling.cds").c_str()), 0);
  core::ReplaceFile(folder / "dangling.cds", kNew);
  EXPECT_EQ(ReadBytes(folder / "real/later.cds"), kNew);
}

TEST(ReplaceFileTest, WorksInAFolderWithBig5Name) {
  TempFolder folder;
  std::string utf8Folder = folder / "許功蓋";
  ASSERT_EQ(mkdir(utf8Folder.c_str(), 0755), 0);
  // The path is the system's bytes, taken as they are.
  core::String path(utf8Folder + "/xxx.cds");
  core::ReplaceFile(path, kNew);
  EXPECT_TRUE(core::FileExists(path));
  EXPECT_EQ(core::ReadWholeFile(path), kNew);
  // Read back without core's path handling too: a conversion applied alike to saving and reading
  // would go unnoticed above.
  EXPECT_EQ(ReadBytes(utf8Folder + "/xxx.cds"), kNew);
}

// Fails every write with `error_`; or, with error 0, passes at most
// `maxWrite` bytes per call and interrupts every other call.
class ScriptedWrites : public core::FileIo {
 public:
  ScriptedWrites(int error, std::size_t maxWrite) : error_(error), maxWrite_(maxWrite) {}
  ssize_t Write(int fd, const void* buffer, std::size_t size) override {
    // With an error set, the count is never touched. Otherwise odd calls write and even ones fail
    // with EINTR, so a caller that retries always gets on.
    if (error_ != 0 || (++calls_ % 2 == 0)) {
      errno = error_ != 0 ? error_ : EINTR;
      return -1;
    }
    return FileIo::Write(fd, buffer, std::min(size, maxWrite_));
  }

 private:
  int error_;
  std::size_t maxWrite_;
  int calls_ = 0;
};

TEST(ReplaceFileTest, FailedWriteLeavesTheOldContentAndNoNewFile) {
  TempFolder folder;
  std::string path = folder / "xxx.cds";
  WriteBytes(path, kOld);
  ScriptedWrites full(ENOSPC, 0);
  core::SetFileIo(&full);
  try {
    core::ReplaceFile(path, kNew);
    ADD_FAILURE() << "the save went through";
  } catch (const core::EWriteError& e) {
    EXPECT_EQ(e.Message(), core::String("Cannot write file " + path + ": No space left on device"));
  }
  core::SetFileIo(nullptr);
  EXPECT_EQ(ReadBytes(path), kOld);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"xxx.cds"});
}

TEST(ReplaceFileTest, ShortAndInterruptedWritesStillWriteEveryByte) {
  TempFolder folder;
  std::string path = folder / "xxx.cds";
  // At 333 bytes a call this takes at least 31 successful writes, 30 full ones making 9990 and a
  // last one of 17, with an interruption between each two.
  core::Bytes bytes = testing_support::RandomBytes(10007, 5);
  ScriptedWrites stutter(0, 333);
  core::SetFileIo(&stutter);
  core::ReplaceFile(path, bytes);
  core::SetFileIo(nullptr);
  EXPECT_EQ(ReadBytes(path), bytes);
}

}  // namespace
