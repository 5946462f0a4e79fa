// A writer killed in the middle of a save: at the start of each of its
// system calls, and at random moments. Afterwards the path holds the old or
// the new bytes, never anything else, it reads, and the next save works.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>

#include "InterceptingIo.h"
#include "SaveForms.h"
#include "SaveOutcome.h"
#include "SingleThreadedFork.h"
#include "TempFolder.h"
#include "core/Files.h"

namespace reliability {
namespace {

using testing_support::TempFolder;

constexpr std::size_t kMaxWrite = 256 * 1024;  // A 4 MiB save makes 16 writes.
constexpr int kRandomTrials = 200;
constexpr unsigned kSeed = 20261222;

class KilledSaveTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_ / "xxx.cds";
    oldBytes_ = testing_support::RandomBytes(4u << 20, 7);
    newBytes_ = testing_support::RandomBytes((4u << 20) + 4096, 8);
    core::ReplaceFile(path_, oldBytes_);
  }

  // After a trial: the path reads, the next save succeeds, and what killed
  // saves left behind (their temporary files) is cleared for the next one.
  Outcome Settle() {
    Outcome outcome = OutcomeAt(path_, oldBytes_, newBytes_);
    EXPECT_NO_THROW(core::ReadWholeFile(path_));
    for (const auto& name : Leftovers(folder_, {"xxx.cds"})) {
      std::filesystem::remove(folder_ / name);
      ++temporariesLeft_;
    }
    EXPECT_NO_THROW(core::ReplaceFile(path_, oldBytes_));
    return outcome;
  }

  void KillAtEveryCall(Writer writer);

  TempFolder folder_;
  std::string path_;
  core::Bytes oldBytes_, newBytes_;
  int temporariesLeft_ = 0;
};

TEST_F(KilledSaveTest, KilledAtTheStartOfEverySystemCall) {
  for (Writer writer : {Writer::kWhole, Writer::kInPieces}) {
    SCOPED_TRACE(WriterName(writer));
    KillAtEveryCall(writer);
  }
}

void KilledSaveTest::KillAtEveryCall(Writer writer) {
  RecordingIo recording(kMaxWrite);
  core::SetFileIo(&recording);
  Save(writer, path_, newBytes_);
  core::SetFileIo(nullptr);
  const auto& calls = recording.calls();
  std::size_t renameAt = std::find(calls.begin(), calls.end(), Call::kRename) - calls.begin() + 1;
  core::ReplaceFile(path_, oldBytes_);

  int counts[3] = {0, 0, 0};
  for (std::size_t n = 1; n <= calls.size(); ++n) {
    SCOPED_TRACE(testing::Message()
                 << "killed at call " << n << " (" << CallName(calls[n - 1]) << ")");
    pid_t child = testing_support::ForkWhenSingleThreaded();
    if (child == 0) {
      KillingIo killing(n, kMaxWrite);
      core::SetFileIo(&killing);
      Save(writer, path_, newBytes_);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    Outcome outcome = Settle();
    ++counts[static_cast<int>(outcome)];
    // Killed at the rename or before it: the rename never happened.
    EXPECT_EQ(outcome, n <= renameAt ? Outcome::kOld : Outcome::kNew);
  }
  std::cout << "[killed at each call, " << WriterName(writer) << "] " << calls.size()
            << " trials: old " << counts[0] << ", new " << counts[1] << ", torn " << counts[2]
            << "; temporary files left by "
            << "the kills: " << temporariesLeft_ << '\n';
  EXPECT_EQ(counts[2], 0);
}

long long Nanoseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

TEST_F(KilledSaveTest, KilledAtRandomMomentsDuringTheSave) {
  // How long a save takes here, so the kills spread over all of it.
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) core::ReplaceFile(path_, i % 2 ? oldBytes_ : newBytes_);
  long long saveNs = Nanoseconds(std::chrono::steady_clock::now() - start) / 3;
  core::ReplaceFile(path_, oldBytes_);

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long long> moment(0, saveNs + saveNs / 8);
  int counts[3] = {0, 0, 0};
  int finishedFirst = 0;
  for (int trial = 0; trial < kRandomTrials; ++trial) {
    SCOPED_TRACE(trial);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe2(done, O_NONBLOCK), 0);
    pid_t child = testing_support::ForkWhenSingleThreaded();
    if (child == 0) {
      char byte = 'r';
      (void)!write(ready[1], &byte, 1);
      core::ReplaceFile(path_, newBytes_);
      byte = 'd';
      (void)!write(done[1], &byte, 1);
      pause();  // Wait for the kill, which decides nothing any more.
      _exit(0);
    }
    close(ready[1]);
    close(done[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    long long delay = moment(random);
    timespec pauseFor{static_cast<time_t>(delay / 1000000000),
                      static_cast<long>(delay % 1000000000)};
    nanosleep(&pauseFor, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    finishedFirst += read(done[0], &byte, 1) == 1;
    close(ready[0]);
    close(done[0]);
    ++counts[static_cast<int>(Settle())];
  }
  std::cout << "[killed at random moments] " << kRandomTrials << " trials over a "
            << newBytes_.size() << "-byte save of about " << saveNs / 1000 << " us (seed " << kSeed
            << "): old " << counts[0] << ", new " << counts[1] << " (" << finishedFirst
            << " of them after the save had returned), torn " << counts[2]
            << "; temporary files left by the kills: " << temporariesLeft_ << '\n';
  EXPECT_EQ(counts[2], 0);
  EXPECT_GT(counts[0], 0) << "no kill landed before the rename";
  EXPECT_GT(counts[1], 0) << "no kill landed after the rename";
}

}  // namespace
}  // namespace reliability
