// The one door to a dataset file: its locks between a reader (the program)
// and a writer (the tool), within one process (flock and record locks of
// two open files conflict there as between processes), and what it asks
// of the system.

#include "core/OpenedFile.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/FileIo.h"

namespace {

using Purpose = core::OpenedFile::Purpose;
using testing_support::TempFolder;
using testing_support::WriteBytes;

std::string RefusalOf(const std::function<void()>& open) {
  try {
    open();
  } catch (const core::EFOpenError& e) {
    return e.Message().bytes();
  }
  return "";
}

TEST(OpenedFileTest, AWriterIsRefusedWhileTheFileIsHeldOpenAndAdmittedAfter) {
  TempFolder folder;
  const std::string path = folder / "xxx.cds";
  WriteBytes(path, {'d'});
  auto held = std::make_unique<core::OpenedFile>(path, Purpose::kRead);
  // Readers share the file.
  EXPECT_EQ(core::OpenedFile(path, Purpose::kRead).ReadAll(), core::Bytes{'d'});
  EXPECT_EQ(RefusalOf([&] { core::OpenedFile writer(path, Purpose::kChange); }),
            "Cannot change file " + path + ": it is open in another program");
  held.reset();
  core::OpenedFile writer(path, Purpose::kChange);
  // The writer reads through its own lock...
  EXPECT_EQ(writer.ReadAll(), core::Bytes{'d'});
  // ...and a reader, which never waits, cannot open the file meanwhile.
  EXPECT_EQ(RefusalOf([&] { core::OpenedFile reader(path, Purpose::kRead); }),
            "Cannot open file " + path);
  EXPECT_EQ(RefusalOf([&] { core::ReadWholeFile(path); }), "Cannot open file " + path);
}

// Refuses every open for writing, as for a file this process may only
// read (the superuser, who runs the suite, may write any file).
class ReadOnlyOpensIo : public core::FileIo {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_ACCMODE) != O_RDONLY) {
      errno = EACCES;
      return -1;
    }
    return FileIo::Open(path, flags, mode);
  }
};

// What a second open meets while a first one has the file, for each pair
// of purposes; a hold excludes another hold, also where neither may write
// the file, and lets readers in.
TEST(OpenedFileTest, OneHolderAtATimeBesideReaders) {
  TempFolder folder;
  const std::string path = folder / "xxx.cds";
  WriteBytes(path, {'d'});
  const std::string cannotOpen = "Cannot open file " + path;
  const std::string inUse = "Cannot change file " + path + ": it is open in another program";
  const struct {
    Purpose first;
    Purpose second;
    std::string refusal;  // empty: the second open is let in
  } cases[] = {
      {Purpose::kHold, Purpose::kHold, cannotOpen},   {Purpose::kHold, Purpose::kRead, ""},
      {Purpose::kHold, Purpose::kChange, inUse},      {Purpose::kRead, Purpose::kHold, ""},
      {Purpose::kChange, Purpose::kHold, cannotOpen},
  };
  ReadOnlyOpensIo readOnly;
  for (core::FileIo* io :
       {static_cast<core::FileIo*>(nullptr), static_cast<core::FileIo*>(&readOnly)}) {
    core::SetFileIo(io);
    for (const auto& c : cases) {
      if (io != nullptr && c.first == Purpose::kChange) continue;  // a change needs a writable open
      SCOPED_TRACE(testing::Message() << (io ? "read-only " : "") << static_cast<int>(c.first)
                                      << " then " << static_cast<int>(c.second));
      auto first = std::make_unique<core::OpenedFile>(path, c.first);
      EXPECT_EQ(RefusalOf([&] { core::OpenedFile second(path, c.second); }), c.refusal);
      first.reset();
      EXPECT_EQ(RefusalOf([&] { core::OpenedFile second(path, c.second); }), "");
    }
  }
  core::SetFileIo(nullptr);
}

// Every replace of a file that exists takes the writers' lock, so no
// writer forgets it; the caller's own hold counts as that lock.
TEST(OpenedFileTest, AReplaceIsRefusedWhileAnotherOpenHasTheFile) {
  TempFolder folder;
  const std::string path = folder / "xxx.cds";
  WriteBytes(path, {'d'});
  const core::Bytes changed{'n', 'e', 'w'};
  for (Purpose purpose : {Purpose::kHold, Purpose::kRead}) {
    SCOPED_TRACE(static_cast<int>(purpose));
    core::OpenedFile held(path, purpose);
    EXPECT_EQ(RefusalOf([&] { core::ReplaceFile(path, changed); }),
              "Cannot change file " + path + ": it is open in another program");
    EXPECT_EQ(RefusalOf([&] { core::ReplacingFile file(path); }),
              "Cannot change file " + path + ": it is open in another program");
    EXPECT_EQ(core::ReadWholeFile(path), core::Bytes{'d'});
  }
  {
    core::OpenedFile held(path, Purpose::kHold);
    core::ReplaceFile(path, &held, changed.data(), changed.size());
    EXPECT_EQ(core::ReadWholeFile(path), changed);
    // The hold is on the file replaced: the new one is anyone's.
    core::ReplaceFile(path, changed);
  }
  core::OpenedFile writer(path, Purpose::kChange);
  core::ReplaceFile(folder / "new.cds", changed);  // a new name takes no lock
  EXPECT_EQ(core::ReadWholeFile(folder / "new.cds"), changed);
}

TEST(OpenedFileTest, NothingThereIsNoFileAndAnythingElseIsRefused) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "dir.cds").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((folder / "fifo.cds").c_str(), 0644), 0);
  for (Purpose purpose : {Purpose::kRead, Purpose::kChange}) {
    EXPECT_EQ(core::OpenedFile::OpenIfPresent(folder / "none.cds", purpose), nullptr);
    EXPECT_EQ(core::OpenedFile::OpenIfPresent(folder / "dir.cds", purpose), nullptr);
    EXPECT_EQ(RefusalOf([&] { core::OpenedFile::OpenIfPresent(folder / "fifo.cds", purpose); }),
              "Cannot open file " + folder / "fifo.cds");
    EXPECT_EQ(RefusalOf([&] { core::OpenedFile file(folder / "none.cds", purpose); }),
              "Cannot open file " + folder / "none.cds");
  }
}

// Passes every call through, and runs `beforeLock` once, ahead of the
// first lock of either kind: the moment between the open and the lock.
class BeforeLockIo : public core::FileIo {
 public:
  std::function<void()> beforeLock;
  int opens = 0;
  int closes = 0;
  int Open(const char* path, int flags, mode_t mode) override {
    ++opens;
    return FileIo::Open(path, flags, mode);
  }
  int Close(int fd) override {
    ++closes;
    return FileIo::Close(fd);
  }
  int Flock(int fd, int operation) override {
    RunBeforeLock();
    return FileIo::Flock(fd, operation);
  }
  int LockRecord(int fd, int command, struct flock* range) override {
    RunBeforeLock();
    return FileIo::LockRecord(fd, command, range);
  }

 private:
  void RunBeforeLock() {
    if (!beforeLock) return;
    auto run = std::move(beforeLock);
    beforeLock = nullptr;
    core::SetFileIo(nullptr);
    run();
    core::SetFileIo(this);
  }
};

// A save that puts a new file in place after the reader opened the old one
// and before it locked it: the reader must read and lock the new one, or a
// writer would be let in on the file the reader's data came from.
TEST(OpenedFileTest, ASaveBetweenTheOpenAndTheLockIsFollowed) {
  TempFolder folder;
  const std::string path = folder / "xxx.cds";
  WriteBytes(path, {'o', 'l', 'd'});
  BeforeLockIo io;
  io.beforeLock = [&] { core::ReplaceFile(path, core::Bytes{'n', 'e', 'w'}); };
  core::SetFileIo(&io);
  std::unique_ptr<core::OpenedFile> reader;
  core::Bytes read;
  try {
    reader = std::make_unique<core::OpenedFile>(path, Purpose::kRead);
    read = reader->ReadAll();
  } catch (...) {
    core::SetFileIo(nullptr);
    throw;
  }
  core::SetFileIo(nullptr);
  EXPECT_EQ(read, (core::Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(io.opens, 2);  // the first open found the file that was replaced
  EXPECT_EQ(RefusalOf([&] { core::OpenedFile writer(path, Purpose::kChange); }),
            "Cannot change file " + path + ": it is open in another program");
}

// The same for a writer: a save of another writer between its open and
// its lock must not leave it changing the file that save replaced.
TEST(OpenedFileTest, AWriterFollowsASaveBetweenItsOpenAndItsLock) {
  TempFolder folder;
  const std::string path = folder / "xxx.cds";
  WriteBytes(path, {'o', 'l', 'd'});
  BeforeLockIo io;
  io.beforeLock = [&] { core::ReplaceFile(path, core::Bytes{'n', 'e', 'w'}); };
  core::SetFileIo(&io);
  core::Bytes read;
  try {
    core::OpenedFile writer(path, Purpose::kChange);
    read = writer.ReadAll();
  } catch (...) {
    core::SetFileIo(nullptr);
    throw;
  }
  core::SetFileIo(nullptr);
  EXPECT_EQ(read, (core::Bytes{'n', 'e', 'w'}));
}

// One open of the file for the check of its first bytes, the whole read and
// the lock; the descriptor closes only when the holder lets it go.
TEST(OpenedFileTest, OneOpenReadsTheFirstBytesTheWholeFileAndHoldsTheLock) {
  TempFolder folder;
  const std::string path = folder / "xxx.cds";
  core::Bytes bytes(200000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  WriteBytes(path, bytes);
  BeforeLockIo io;
  core::SetFileIo(&io);
  auto file = core::OpenedFile::OpenIfPresent(path, Purpose::kRead);
  ASSERT_NE(file, nullptr);
  const core::Bytes first = file->FirstBytes(100);
  core::FileBuffer buffer;
  file->ReadAll(buffer);
  core::SetFileIo(nullptr);
  EXPECT_EQ(io.opens, 1);
  EXPECT_EQ(io.closes, 0);
  EXPECT_EQ(file->Size(), bytes.size());
  EXPECT_EQ(first, core::Bytes(bytes.begin(), bytes.begin() + 100));
  ASSERT_EQ(buffer.size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.data()));
  EXPECT_NE(RefusalOf([&] { core::OpenedFile writer(path, Purpose::kChange); }), "");
  file.reset();
  EXPECT_EQ(RefusalOf([&] { core::OpenedFile writer(path, Purpose::kChange); }), "");
}

// The room given for the read takes the file when it fits; a larger file,
// or one that grows past the room, lands whole in the buffer.
TEST(OpenedFileTest, TheReadTakesTheRoomWhenTheFileFits) {
  TempFolder folder;
  const std::string path = folder / "xxx.cds";
  const core::Bytes bytes = testing_support::RandomBytes(10000, 3);
  WriteBytes(path, bytes);
  struct Case {
    std::size_t room;
    core::OpenedFile::ReadPlace place;
  };
  for (const Case& c : {Case{20000, core::OpenedFile::ReadPlace::kRoom},
                        Case{10000, core::OpenedFile::ReadPlace::kRoom},
                        Case{9999, core::OpenedFile::ReadPlace::kBuffer},
                        Case{10, core::OpenedFile::ReadPlace::kBuffer}}) {
    SCOPED_TRACE(c.room);
    core::Bytes room(c.room);
    core::FileBuffer buffer;
    core::OpenedFile file(path, Purpose::kRead);
    file.FirstBytes(4096);
    std::size_t size = 0;
    EXPECT_EQ(file.ReadAll(room.data(), room.size(), buffer, size), c.place);
    ASSERT_EQ(size, bytes.size());
    const std::uint8_t* got =
        c.place == core::OpenedFile::ReadPlace::kRoom ? room.data() : buffer.data();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), got));
  }
  // Grown after the open, past the room that its size then fitted.
  core::OpenedFile file(path, Purpose::kRead);
  const core::Bytes more = testing_support::RandomBytes(5000, 4);
  FILE* append = std::fopen(path.c_str(), "ab");
  ASSERT_NE(append, nullptr);
  ASSERT_EQ(std::fwrite(more.data(), 1, more.size(), append), more.size());
  ASSERT_EQ(std::fclose(append), 0);
  core::Bytes room(bytes.size());
  core::FileBuffer buffer;
  std::size_t size = 0;
  EXPECT_EQ(file.ReadAll(room.data(), room.size(), buffer, size),
            core::OpenedFile::ReadPlace::kBuffer);
  ASSERT_EQ(size, bytes.size() + more.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.data()));
  EXPECT_TRUE(std::equal(more.begin(), more.end(), buffer.data() + bytes.size()));
}

}  // namespace
