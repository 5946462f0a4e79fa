// A writer of this project that reports success keeps its change, at
// whatever moment of the program's command it comes: the program's open
// reads the file and keeps the lock of that very read until its data is
// released, so `cdstool set-param` beside it either changes the file the
// program reads next or is refused. Other programs, which take no lock, are
// not covered by this promise.

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ToolRunner.h"
#include "core/Exceptions.h"
#include "data/EngineLibrary.h"
#include "data/OpenPhases.h"
#include "data/TClientDataSet.h"

namespace {

using cdstool::testing::RunTool;
using cdstool::testing::ScratchFolder;
using cdstool::testing::ToolResult;

const std::string kRefused = "cdstool: Cannot change file x.cds: it is open in another program\n";

std::unique_ptr<data::TClientDataSet> ProgramDataSet(const ScratchFolder& folder) {
  data::SetEngineLibraryPathOverride(CDS_ENGINE_LIBRARY);
  auto dataSet = std::make_unique<data::TClientDataSet>(nullptr);
  dataSet->SetName("ClientDataSet1");
  dataSet->SetFileName(core::String(folder / "x.cds"));
  return dataSet;
}

bool HasParam(const ScratchFolder& folder, const std::string& name) {
  return RunTool(folder, {"info", "x.cds"}).out.find("  " + name + "=") != std::string::npos;
}

// Runs a writer once, at the end of one step of the open.
class WriterAtPhase : public data::OpenPhaseHook {
 public:
  WriterAtPhase(const ScratchFolder& folder, data::OpenPhase phase)
      : folder_(folder), phase_(phase) {}
  void Phase(data::OpenPhase phase, std::chrono::steady_clock::duration) override {
    if (phase != phase_ || ran_) return;
    ran_ = true;
    result_ = RunTool(folder_, {"set-param", "x.cds", "WRITER=1"});
  }
  bool ran() const { return ran_; }
  const ToolResult& result() const { return result_; }

 private:
  const ScratchFolder& folder_;
  data::OpenPhase phase_;
  bool ran_ = false;
  ToolResult result_;
};

// After the read, after the load and after the ordering: each a moment at
// which the open has the file's data but has not finished.
TEST(WriterRaceTest, AWriterAtEveryStepOfTheOpenIsRefusedOrKept) {
  const struct {
    data::OpenPhase phase;
    const char* name;
  } moments[] = {{data::OpenPhase::kRead, "after the read"},
                 {data::OpenPhase::kLoad, "after the load"},
                 {data::OpenPhase::kOrdering, "after the ordering"}};
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.name);
    ScratchFolder folder;
    ASSERT_EQ(RunTool(folder, {"generate", "x.cds", "--records", "1000"}).exitCode, 0);
    auto dataSet = ProgramDataSet(folder);
    dataSet->SetIndexFieldNames("t1");
    WriterAtPhase writer(folder, moment.phase);
    data::SetOpenPhaseHook(&writer);
    dataSet->Open();
    data::SetOpenPhaseHook(nullptr);
    ASSERT_TRUE(writer.ran());
    dataSet->Close();  // the program's next command writes the file back
    const ToolResult& result = writer.result();
    if (result.exitCode == 0) {
      EXPECT_TRUE(HasParam(folder, "WRITER")) << "a set-param that exited 0 was lost";
    } else {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.err, kRefused);
      EXPECT_FALSE(HasParam(folder, "WRITER"));
    }
  }
}

// The real race: set-params one after the other, each with a name of its
// own, while the program presses its buttons; afterwards every set-param
// that exited 0 is in the file. No moment is arranged and none is timed.
TEST(WriterRaceTest, SetParamsBesideTheProgramsCommandsAreNeverLost) {
  constexpr int kWriters = 40;
  ScratchFolder folder;
  ASSERT_EQ(RunTool(folder, {"generate", "x.cds", "--records", "100000"}).exitCode, 0);
  auto dataSet = ProgramDataSet(folder);

  std::vector<ToolResult> results(kWriters);
  std::atomic<bool> done{false};
  std::thread writers([&] {
    for (int i = 0; i < kWriters; ++i) {
      results[i] = RunTool(folder, {"set-param", "x.cds", "P" + std::to_string(i) + "=1"});
    }
    done = true;
  });
  int presses = 0;
  int refusedOpens = 0;
  while (!done) {
    // A command: close (the save), set the index field names, open.
    dataSet->Close();
    dataSet->SetIndexFieldNames(presses % 2 == 0 ? "t1" : "");
    try {
      dataSet->Open();
    } catch (const core::EFOpenError& e) {
      // A writer held the file at the moment of the read.
      EXPECT_EQ(e.Message(), core::String("Cannot open file " + folder / "x.cds"));
      ++refusedOpens;
    }
    ++presses;
  }
  writers.join();
  dataSet->Close();

  const std::string info = RunTool(folder, {"info", "x.cds"}).out;
  int kept = 0;
  int lost = 0;
  int refused = 0;
  for (int i = 0; i < kWriters; ++i) {
    const std::string name = "P" + std::to_string(i);
    SCOPED_TRACE(name);
    if (results[i].exitCode == 0) {
      const bool found = info.find("  " + name + "=1\n") != std::string::npos;
      EXPECT_TRUE(found) << "a set-param that exited 0 was lost";
      ++(found ? kept : lost);
    } else {
      EXPECT_EQ(results[i].exitCode, 1);
      EXPECT_EQ(results[i].err, kRefused);
      ++refused;
    }
  }
  std::cout << "[writer race] " << kWriters << " set-params beside " << presses
            << " commands: " << kept << " exited 0 and are in the file, " << lost
            << " exited 0 and were lost, " << refused << " refused as the file was open; "
            << refusedOpens << " opens refused while a writer held the file\n";
}

}  // namespace
