#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "SingleThreadedFork.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/Files.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Runs `body` in a child process and reports whether it finished within
// `limit`; a child still running then is killed. For calls that must not block.
bool FinishesWithin(std::chrono::milliseconds limit, void (*body)(const char*), const char* arg) {
  pid_t child = testing_support::ForkWhenSingleThreaded();
  if (child == 0) {
    body(arg);
    _exit(0);
  }
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ExpectOpenError(const std::string& path) {
  try {
    core::ReadWholeFile(path);
    ADD_FAILURE() << "read " << path;
  } catch (const core::EFOpenError& e) {
    EXPECT_EQ(e.Message(), core::String("Cannot open file " + path));
  }
}

TEST(FilesTest, FileExistsCountsEverythingButFolders) {
  TempFolder folder;
  WriteBytes(folder / "file", {1, 2});
  mkdir((folder / "dir").c_str(), 0755);
  mkfifo((folder / "fifo").c_str(), 0644);
  symlink("file", (folder / "link").c_str());
  symlink("nowhere", (folder / "dangling").c_str());
  symlink("dir", (folder / "dirlink").c_str());

  EXPECT_TRUE(core::FileExists(folder / "file"));
  EXPECT_TRUE(core::FileExists(folder / "link"));
  EXPECT_TRUE(core::FileExists(folder / "fifo"));
  EXPECT_FALSE(core::FileExists(folder / "dir"));
  EXPECT_FALSE(core::FileExists(folder / "dirlink"));
  EXPECT_FALSE(core::FileExists(folder / "dangling"));
  EXPECT_FALSE(core::FileExists(folder / "missing"));

  EXPECT_TRUE(core::IsRegularFile(folder / "link"));
  EXPECT_FALSE(core::IsRegularFile(folder / "fifo"));
  EXPECT_FALSE(core::IsRegularFile(folder / "dir"));
}

TEST(FilesTest, ReadsWholeFilesOfAnySize) {
  TempFolder folder;
  // Empty, small, and past the first read's buffer several times over.
  for (std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 3u << 20}) {
    SCOPED_TRACE(size);
    core::Bytes bytes = testing_support::RandomBytes(size, static_cast<unsigned>(size));
    WriteBytes(folder / "data", bytes);
    EXPECT_EQ(core::ReadWholeFile(folder / "data"), bytes);
  }
}

// One kept buffer read into again and again, growing past the mapped size
// and shrinking back: each read gives exactly that file's bytes, none left
// over from a longer read before it.
TEST(FilesTest, AKeptBufferHoldsExactlyTheLastFileRead) {
  TempFolder folder;
  core::FileBuffer buffer;
  for (std::size_t size : {5u << 20, 1u, 0u, 65537u, 9u << 20, 3u}) {
    SCOPED_TRACE(size);
    core::Bytes bytes = testing_support::RandomBytes(size, static_cast<unsigned>(size) + 1);
    WriteBytes(folder / "data", bytes);
    core::ReadWholeFile(folder / "data", buffer);
    EXPECT_EQ(core::Bytes(buffer.data(), buffer.data() + buffer.size()), bytes);
  }
}

TEST(FilesTest, ReadRefusesWhatIsNotARegularFile) {
  TempFolder folder;
  mkdir((folder / "dir").c_str(), 0755);
  ExpectOpenError(folder / "missing");
  ExpectOpenError(folder / "dir");
  ExpectOpenError("/dev/null");
  symlink("loop", (folder / "loop").c_str());
  ExpectOpenError(folder / "loop");

  // A FIFO with no writer would block a plain open forever.
  std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ExpectOpenError(fifo);
  EXPECT_TRUE(FinishesWithin(
      std::chrono::seconds(5),
      [](const char* path) {
        try {
          core::ReadWholeFile(path);
        } catch (const core::EFOpenError&) {
          return;
        }
        _exit(1);
      },
      fifo.c_str()));
}

TEST(FilesTest, ReadSharesWithReadersAndRefusesALockedWriter) {
  TempFolder folder;
  std::string path = folder / "data";
  WriteBytes(path, {7, 8, 9});
  int other = open(path.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);

  ASSERT_EQ(flock(other, LOCK_SH), 0);
  EXPECT_EQ(core::ReadWholeFile(path), (core::Bytes{7, 8, 9}));

  ASSERT_EQ(flock(other, LOCK_EX), 0);
  ExpectOpenError(path);  // At once, without waiting for the writer.
  close(other);
  EXPECT_EQ(core::ReadWholeFile(path), (core::Bytes{7, 8, 9}));
}

// Interrupts the first read and then reads a byte at a time.
class StutteringReads : public core::FileIo {
 public:
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    if (!interrupted_) {
      interrupted_ = true;
      errno = EINTR;
      return -1;
    }
    return FileIo::Read(fd, buffer, size > 0 ? 1 : 0);
  }

 private:
  bool interrupted_ = false;
};

// Fails every read with an I/O error.
class FailingReads : public core::FileIo {
 public:
  ssize_t Read(int, void*, std::size_t) override {
    errno = EIO;
    return -1;
  }
};

TEST(FilesTest, ReadGoesOnAfterInterruptionsAndShortReadsAndReportsErrors) {
  TempFolder folder;
  std::string path = folder / "data";
  core::Bytes bytes = testing_support::RandomBytes(1000, 1);
  WriteBytes(path, bytes);

  StutteringReads stuttering;
  core::SetFileIo(&stuttering);
  EXPECT_EQ(core::ReadWholeFile(path), bytes);
  FailingReads failing;
  core::SetFileIo(&failing);
  ExpectOpenError(path);
  core::SetFileIo(nullptr);
}

}  // namespace
