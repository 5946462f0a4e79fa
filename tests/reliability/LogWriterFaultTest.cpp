// merge and revert through the tool's door for writers (the open for a
// change, the one change to the log, the crash-safe save), killed at the
// start of each of their system calls, failed at each with the errors a
// disk gives, and cut off by a power cut after each prefix of their calls:
// the file then holds the old packet or the new one, never anything else,
// it loads, a failure names the file, and the new packet is durable once
// the command has returned.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>

#include "InterceptingIo.h"
#include "PowerCutModel.h"
#include "SaveOutcome.h"
#include "SingleThreadedFork.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/Files.h"
#include "data/TClientDataSet.h"
#include "data/TField.h"
#include "files/DatasetIo.h"

namespace reliability {
namespace {

using testing_support::TempFolder;

constexpr std::size_t kMaxWrite = 16 * 1024;
const int kErrors[] = {EIO, ENOSPC, EACCES};

struct LogWriter {
  const char* name;
  void (*change)(data::TClientDataSet& dataSet);
};

const LogWriter kWriters[] = {
    {"merge", [](data::TClientDataSet& d) { d.MergeChangeLog(); }},
    {"revert", [](data::TClientDataSet& d) { d.CancelUpdates(); }},
};

// What the tool's merge and revert do with FILE.
void RunWriter(const LogWriter& writer, const std::string& path) {
  cdstool::ChangedDataset changed(path);
  writer.change(changed.DataSet());
  changed.Save();
}

// A dataset whose file holds a log: 3000 records merged, then 200 of them
// modified, 200 deleted and 200 inserted.
void MakeLoggedFile(const std::string& path) {
  data::TClientDataSet maker(nullptr);
  maker.FieldDefs().Add("id", data::TFieldType::ftInteger);
  maker.FieldDefs().Add("note", data::TFieldType::ftString, 40);
  maker.CreateDataSet();
  for (int i = 0; i < 3000; ++i) {
    maker.Append();
    maker.Fields(0).SetAsLargeInt(i);
    maker.Fields(1).SetAsString(("record number " + std::to_string(i)).c_str());
    maker.Post();
  }
  maker.MergeChangeLog();
  for (int i = 0; i < 200; ++i) {
    maker.First();
    maker.MoveBy(i * 10);
    maker.Edit();
    maker.Fields(1).SetAsString("modified");
    maker.Post();
    maker.MoveBy(3);
    maker.Delete();
    maker.Append();
    maker.Fields(0).SetAsLargeInt(10000 + i);
    maker.Post();
  }
  maker.SaveToFile(path.c_str());
}

class LogWriterFaultTest : public testing::TestWithParam<LogWriter> {
 protected:
  void SetUp() override {
    path_ = folder_ / "xxx.cds";
    MakeLoggedFile(path_);
    oldBytes_ = testing_support::ReadBytes(path_);
    RecordingIo recording(kMaxWrite);
    core::SetFileIo(&recording);
    RunWriter(GetParam(), path_);
    core::SetFileIo(nullptr);
    calls_ = recording.calls();
    newBytes_ = testing_support::ReadBytes(path_);
    ASSERT_NE(newBytes_, oldBytes_);
    renameAt_ = static_cast<std::size_t>(std::find(calls_.begin(), calls_.end(), Call::kRename) -
                                         calls_.begin()) +
                1;
    ASSERT_LE(renameAt_, calls_.size());
    testing_support::WriteBytes(path_, oldBytes_);
  }

  // After a trial: the file loads, no temporary file stays, and the old
  // packet is put back for the next.
  Outcome Settle() {
    const Outcome outcome = OutcomeAt(path_, oldBytes_, newBytes_);
    EXPECT_NO_THROW({
      data::TClientDataSet reader(nullptr);
      reader.SetFileName(path_.c_str());
      reader.SetFileUse(data::FileUse::kRead);
      reader.Open();
    });
    temporariesLeft_ += Leftovers(folder_, {"xxx.cds"}).size();
    for (const auto& name : Leftovers(folder_, {"xxx.cds"}))
      std::filesystem::remove(folder_ / name);
    testing_support::WriteBytes(path_, oldBytes_);
    return outcome;
  }

  TempFolder folder_;
  std::string path_;
  core::Bytes oldBytes_, newBytes_;
  std::vector<Call> calls_;
  std::size_t renameAt_ = 0;
  std::size_t temporariesLeft_ = 0;
};

TEST_P(LogWriterFaultTest, KilledAtTheStartOfEverySystemCall) {
  int counts[3] = {0, 0, 0};
  for (std::size_t n = 1; n <= calls_.size(); ++n) {
    SCOPED_TRACE(testing::Message()
                 << "killed at call " << n << " (" << CallName(calls_[n - 1]) << ")");
    const pid_t child = testing_support::ForkWhenSingleThreaded();
    if (child == 0) {
      KillingIo killing(n, kMaxWrite);
      core::SetFileIo(&killing);
      RunWriter(GetParam(), path_);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const Outcome outcome = Settle();
    ++counts[static_cast<int>(outcome)];
    EXPECT_EQ(outcome, n <= renameAt_ ? Outcome::kOld : Outcome::kNew);
  }
  std::cout << "[" << GetParam().name << " killed at each call] " << calls_.size()
            << " trials: old " << counts[0] << ", new " << counts[1] << ", torn " << counts[2]
            << '\n';
  EXPECT_EQ(counts[2], 0);
}

TEST_P(LogWriterFaultTest, EveryCallFailingOnceAndFromThereOn) {
  int counts[3] = {0, 0, 0};
  for (const int error : kErrors) {
    for (const bool fromThereOn : {false, true}) {
      for (std::size_t n = 1; n <= calls_.size(); ++n) {
        SCOPED_TRACE(testing::Message()
                     << "call " << n << " (" << CallName(calls_[n - 1]) << ") fails with "
                     << std::strerror(error) << (fromThereOn ? " from there on" : ""));
        FailingIo failing(n, error, fromThereOn, kMaxWrite);
        core::SetFileIo(&failing);
        std::string message;
        try {
          RunWriter(GetParam(), path_);
        } catch (const core::Exception& e) {
          message = e.Message().c_str();
        }
        core::SetFileIo(nullptr);
        const Outcome outcome = Settle();
        ++counts[static_cast<int>(outcome)];
        EXPECT_NE(outcome, Outcome::kTorn);
        // A reported failure up to the rename leaves the old packet; after
        // it only the folder's flush and the sweep of stale temporary files
        // can fail, the new packet in place. A call the door tolerates
        // failing (a second look at the name) lets the save through.
        if (message.empty()) {
          EXPECT_EQ(outcome, Outcome::kNew);
        } else {
          if (n <= renameAt_) {
            EXPECT_EQ(outcome, Outcome::kOld);
          }
          EXPECT_NE(message.find("xxx.cds"), std::string::npos) << message;
        }
      }
    }
  }
  std::cout << "[" << GetParam().name << " failing at each call] " << calls_.size() << " calls x "
            << std::size(kErrors) << " errors x 2: old " << counts[0] << ", new " << counts[1]
            << ", torn " << counts[2] << "; temporary files left " << temporariesLeft_ << '\n';
  EXPECT_EQ(temporariesLeft_, 0u);
}

TEST_P(LogWriterFaultTest, PowerCutAfterEveryPrefixOfItsCalls) {
  LoggingIo logging;
  core::SetFileIo(&logging);
  RunWriter(GetParam(), path_);
  core::SetFileIo(nullptr);
  const std::vector<LoggedCall>& log = logging.log();
  int counts[3] = {0, 0, 0};
  for (const bool keep : {false, true}) {
    for (std::size_t prefix = 0; prefix <= log.size(); ++prefix) {
      SCOPED_TRACE(testing::Message()
                   << "cut after " << prefix << " of " << log.size()
                   << " calls, unflushed folder changes " << (keep ? "kept" : "dropped"));
      const std::optional<core::Bytes> content =
          ContentAfterCut(log, prefix, path_, oldBytes_, keep);
      const Outcome outcome = !content                ? Outcome::kTorn
                              : *content == oldBytes_ ? Outcome::kOld
                              : *content == newBytes_ ? Outcome::kNew
                                                      : Outcome::kTorn;
      ++counts[static_cast<int>(outcome)];
      EXPECT_NE(outcome, Outcome::kTorn);
      if (prefix == log.size()) {
        EXPECT_EQ(outcome, Outcome::kNew);
      }
    }
  }
  std::cout << "[" << GetParam().name << " cut by a power cut] " << 2 * (log.size() + 1)
            << " cut states: old " << counts[0] << ", new " << counts[1] << ", torn " << counts[2]
            << '\n';
}

INSTANTIATE_TEST_SUITE_P(Writers, LogWriterFaultTest, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<LogWriter>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace reliability
