// Every system call of the door to the dataset file (its open, its locks,
// the check that the name still leads to the file it locked, its reads and
// its close) fails in turn, once or from there on: the open either reads
// the whole file or fails with "Cannot open file" (or, when even the stat
// fails, finds no file), and leaves no descriptor and no lock behind.

#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "InterceptingIo.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/OpenedFile.h"

namespace reliability {
namespace {

using Purpose = core::OpenedFile::Purpose;

const int kErrors[] = {EIO, EACCES, ENOLCK, ENOMEM};
constexpr std::size_t kFirstBytes = 4096;

int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count;
}

// What the program's and the tool's opens do with the door: open, check
// the first bytes, read the rest, let go. False when the door found
// nothing there.
bool OpenAndRead(const std::string& path, Purpose purpose, core::Bytes& bytes) {
  auto file = core::OpenedFile::OpenIfPresent(path, purpose);
  if (!file) return false;
  file->FirstBytes(kFirstBytes);
  core::FileBuffer buffer;
  file->ReadAll(buffer);
  bytes.assign(buffer.data(), buffer.data() + buffer.size());
  return true;
}

TEST(ReadFaultTest, EveryFailingCallReadsAllOrFailsAndLeavesNothingHeld) {
  testing_support::TempFolder folder;
  const std::string path = folder / "xxx.cds";
  const core::Bytes bytes = testing_support::RandomBytes(100000, 5);
  testing_support::WriteBytes(path, bytes);
  for (Purpose purpose : {Purpose::kRead, Purpose::kChange}) {
    RecordingIo recording(/*maxWrite=*/4096);
    core::SetFileIo(&recording);
    core::Bytes clean;
    const bool found = OpenAndRead(path, purpose, clean);
    core::SetFileIo(nullptr);
    ASSERT_TRUE(found);
    ASSERT_EQ(clean, bytes);
    const std::vector<Call> calls = recording.calls();

    int read = 0, refused = 0, absent = 0;
    for (int error : kErrors) {
      for (bool fromThereOn : {false, true}) {
        for (std::size_t n = 1; n <= calls.size(); ++n) {
          SCOPED_TRACE(testing::Message()
                       << (purpose == Purpose::kRead ? "read: " : "change: ") << "call " << n
                       << " (" << CallName(calls[n - 1]) << ") fails with "
                       << strerrorname_np(error) << (fromThereOn ? " from there on" : " once"));
          const int before = OpenDescriptors();
          FailingIo io(n, error, fromThereOn, /*maxWrite=*/4096);
          core::SetFileIo(&io);
          std::string message;
          core::Bytes got;
          bool found = false;
          try {
            found = OpenAndRead(path, purpose, got);
          } catch (const core::EFOpenError& e) {
            message = e.Message().bytes();
          } catch (...) {
            core::SetFileIo(nullptr);
            throw;
          }
          core::SetFileIo(nullptr);
          if (message.empty() && !found) {
            // Neither the open nor the stat after it found the file: what
            // the system shows is no file, as the dataset's open counts it.
            EXPECT_TRUE(fromThereOn);
            ++absent;
          } else if (message.empty()) {
            EXPECT_EQ(got, bytes);
            ++read;
          } else {
            EXPECT_EQ(message, "Cannot open file " + path);
            ++refused;
          }
          EXPECT_EQ(OpenDescriptors(), before);
          EXPECT_NO_THROW(core::OpenedFile(path, Purpose::kChange)) << "a lock was left";
        }
      }
    }
    std::cout << "[read faults, " << (purpose == Purpose::kRead ? "read" : "change") << "] "
              << calls.size() << " calls x " << std::size(kErrors) << " errors x 2 modes: " << read
              << " read the whole file, " << refused << " failed with \"Cannot open file\", "
              << absent
              << " found no file (the open and the stat after it failing); descriptors and locks "
                 "left: 0\n";
  }
}

}  // namespace
}  // namespace reliability
