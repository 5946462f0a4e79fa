// The locks between the program and an outside writer, within one process
// (flock locks of two open files conflict there as between processes).

#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/FileLock.h"
#include "core/Files.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;

TEST(FileLockTest, AWriterIsRefusedWhileTheFileIsHeldOpenAndAdmittedAfter) {
  TempFolder folder;
  const std::string path = folder / "xxx.cds";
  WriteBytes(path, {'d'});
  auto held = core::SharedFileLock::TryAcquire(path);
  ASSERT_NE(held, nullptr);
  try {
    core::ExclusiveFileLock writer(path);
    ADD_FAILURE() << "the writer got a file that is held open";
  } catch (const core::EFOpenError& e) {
    EXPECT_EQ(e.Message(),
              core::String("Cannot change file " + path + ": it is open in another program"));
  }
  held.reset();
  core::ExclusiveFileLock writer(path);
  // The writer reads under its own lock...
  EXPECT_EQ(core::ReadWholeFile(path), core::Bytes{'d'});
  // ...and the program, which never waits, goes without a lock meanwhile.
  EXPECT_EQ(core::SharedFileLock::TryAcquire(path), nullptr);
}

TEST(FileLockTest, NothingToLockWhenThereIsNoFile) {
  TempFolder folder;
  EXPECT_EQ(core::SharedFileLock::TryAcquire(folder / "none.cds"), nullptr);
  EXPECT_NO_THROW(core::ExclusiveFileLock(folder / "none.cds"));
}

}  // namespace
