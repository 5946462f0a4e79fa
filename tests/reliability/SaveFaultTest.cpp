// Every system call of a save fails in turn, once or from there on, with
// each error a disk can give: before the rename the old file must be
// untouched, after it the new one in place; never a temporary file left,
// always a message that names the file and the cause, but for the sweep of
// stale temporary files after the save, whose failures leave a saved file
// saved.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "InterceptingIo.h"
#include "SaveForms.h"
#include "SaveOutcome.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/Files.h"

namespace reliability {
namespace {

using testing_support::TempFolder;

const int kErrors[] = {EACCES, EROFS, ENOSPC, EDQUOT, EFBIG, EIO, EXDEV, EISDIR};
constexpr std::size_t kMaxWrite = 4096;  // A 10 000-byte save makes three writes.
constexpr mode_t kMode = 0640;

class SaveFaultTest : public testing::TestWithParam<Writer> {
 protected:
  void SetUp() override {
    path_ = folder_ / "xxx.cds";
    oldBytes_ = testing_support::RandomBytes(7000, 1);
    newBytes_ = testing_support::RandomBytes(10000, 2);
    PutOldFile();
    RecordingIo recording(kMaxWrite);
    core::SetFileIo(&recording);
    Save(GetParam(), path_, newBytes_);
    core::SetFileIo(nullptr);
    calls_ = recording.calls();
  }

  void PutOldFile() {
    testing_support::WriteBytes(path_, oldBytes_);
    chmod(path_.c_str(), kMode);
  }

  // Position (from 1) of the first call of `kind` in a clean save, from
  // position `from` on.
  std::size_t Position(Call kind, std::size_t from = 1) const {
    auto it = std::find(calls_.begin() + static_cast<std::ptrdiff_t>(from - 1), calls_.end(), kind);
    return it == calls_.end() ? 0 : static_cast<std::size_t>(it - calls_.begin()) + 1;
  }

  TempFolder folder_;
  std::string path_;
  core::Bytes oldBytes_, newBytes_;
  std::vector<Call> calls_;
};

TEST_P(SaveFaultTest, EveryFailingCallLeavesOldOrNewAndSaysWhy) {
  const std::size_t renameAt = Position(Call::kRename);
  // The first open is the writers' lock on the old file, the second the
  // new file's creation: up to it, a failure is a refusal.
  const std::size_t createAt = Position(Call::kOpen, Position(Call::kOpen) + 1);
  // After the rename: the folder's open for its flush, then the sweep's.
  const std::size_t sweepAt = Position(Call::kOpen, Position(Call::kOpen, renameAt) + 1);
  ASSERT_GT(renameAt, 0u);
  ASSERT_GT(sweepAt, renameAt);
  ASSERT_EQ(Position(Call::kReadFolder), sweepAt + 1);
  ASSERT_GE(std::count(calls_.begin(), calls_.end(), Call::kWrite), 3);

  int tried = 0, keptOld = 0, gotNew = 0, swept = 0;
  for (int error : kErrors) {
    for (bool fromThereOn : {false, true}) {
      for (std::size_t n = 1; n <= calls_.size(); ++n) {
        SCOPED_TRACE(testing::Message()
                     << "call " << n << " (" << CallName(calls_[n - 1]) << ") fails with "
                     << strerrorname_np(error) << (fromThereOn ? " from there on" : " once"));
        PutOldFile();
        FailingIo io(n, error, fromThereOn, kMaxWrite);
        core::SetFileIo(&io);
        std::string message;
        bool refused = false;
        try {
          Save(GetParam(), path_, newBytes_);
        } catch (const core::EFCreateError& e) {
          message = e.Message().bytes();
          refused = true;
        } catch (const core::EWriteError& e) {
          message = e.Message().bytes();
        }
        core::SetFileIo(nullptr);
        ++tried;
        ASSERT_TRUE(io.injected());

        // Refused before the new file exists; later failures give the cause,
        // but for the sweep's.
        if (n >= sweepAt) {
          EXPECT_EQ(message, "");
          ++swept;
        } else if (message.empty()) {
          FAIL() << "the failure went unreported";
        } else if (n <= createAt) {
          EXPECT_TRUE(refused);
          EXPECT_EQ(message, "Cannot create file " + path_);
        } else {
          EXPECT_FALSE(refused);
          EXPECT_NE(message.find(path_), std::string::npos) << message;
          EXPECT_TRUE(message.ends_with(std::string(": ") + std::strerror(error))) << message;
        }

        Outcome outcome = OutcomeAt(path_, oldBytes_, newBytes_);
        EXPECT_EQ(outcome, n <= renameAt ? Outcome::kOld : Outcome::kNew);
        keptOld += outcome == Outcome::kOld;
        gotNew += outcome == Outcome::kNew;
        EXPECT_EQ(Leftovers(folder_, {"xxx.cds"}), std::vector<std::string>{});
        struct stat st {};
        ASSERT_EQ(stat(path_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, kMode);

        // The data is still in memory: saving again works.
        Save(GetParam(), path_, newBytes_);
        EXPECT_EQ(OutcomeAt(path_, oldBytes_, newBytes_), Outcome::kNew);
      }
    }
  }
  std::cout << "[save faults, " << WriterName(GetParam()) << "] " << calls_.size()
            << " calls per save x " << std::size(kErrors) << " errors x 2 modes = " << tried
            << " fault points; old file intact in " << keptOld
            << " (every failure up to the rename), new file in place in " << gotNew
            << " (failures of the folder flush and the sweep after the rename; " << swept
            << " of the sweep, which leave the save successful), temporary files left: 0\n";
}

// When even removing the temporary file fails, the old file is still
// untouched and the message gives the write's own cause, not the clean-up's.
TEST_P(SaveFaultTest, FailingCleanUpStillReportsTheFirstCause) {
  PutOldFile();
  FailingIo io(Position(Call::kWrite), ENOSPC, /*fromThereOn=*/true, kMaxWrite);
  io.failUnlinkToo();
  core::SetFileIo(&io);
  try {
    Save(GetParam(), path_, newBytes_);
    ADD_FAILURE() << "the save went through";
  } catch (const core::EWriteError& e) {
    EXPECT_EQ(e.Message(),
              core::String("Cannot write file " + path_ + ": No space left on device"));
  }
  core::SetFileIo(nullptr);
  EXPECT_EQ(OutcomeAt(path_, oldBytes_, newBytes_), Outcome::kOld);
}

INSTANTIATE_TEST_SUITE_P(BothForms, SaveFaultTest,
                         testing::Values(Writer::kWhole, Writer::kInPieces),
                         [](const testing::TestParamInfo<Writer>& info) {
                           return info.param == Writer::kWhole ? "Whole" : "InPieces";
                         });

}  // namespace
}  // namespace reliability
