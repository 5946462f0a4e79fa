// Power cuts at every point of a save, rebuilt from the log of its calls:
// the path always holds the old or the new bytes, and once the save has
// returned, the new ones. A save that skips a flush is caught.

#include <gtest/gtest.h>

#include <iostream>

#include "PowerCutModel.h"
#include "SaveForms.h"
#include "SaveOutcome.h"
#include "TempFolder.h"
#include "core/Files.h"

namespace reliability {
namespace {

struct CutReport {
  std::size_t prefixes = 0;
  int torn = 0;
  bool durableAtReturn = true;
};

class PowerCutTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_ / "xxx.cds";
    oldBytes_ = testing_support::RandomBytes(1u << 20, 9);
    newBytes_ = testing_support::RandomBytes((3u << 20) + 5, 10);  // Four writes.
    testing_support::WriteBytes(path_, oldBytes_);
  }

  // Saves through `io`, then checks a cut after every prefix of its log,
  // with unflushed folder changes both dropped and kept.
  CutReport SaveAndCut(LoggingIo& io, Writer writer = Writer::kWhole) {
    core::SetFileIo(&io);
    Save(writer, path_, newBytes_);
    core::SetFileIo(nullptr);
    CutReport report;
    const auto& log = io.log();
    for (std::size_t prefix = 0; prefix <= log.size(); ++prefix) {
      for (bool keep : {false, true}) {
        auto content = ContentAfterCut(log, prefix, path_, oldBytes_, keep);
        ++report.prefixes;
        if (!content || OutcomeOf(*content, oldBytes_, newBytes_) == Outcome::kTorn) {
          ++report.torn;
        }
        if (prefix == log.size() && (!content || *content != newBytes_)) {
          report.durableAtReturn = false;
        }
      }
    }
    return report;
  }

  testing_support::TempFolder folder_;
  std::string path_;
  core::Bytes oldBytes_, newBytes_;
};

TEST_F(PowerCutTest, EveryPrefixOfASaveLeavesOldOrNew) {
  for (Writer writer : {Writer::kWhole, Writer::kInPieces}) {
    SCOPED_TRACE(WriterName(writer));
    testing_support::WriteBytes(path_, oldBytes_);
    LoggingIo io;
    CutReport report = SaveAndCut(io, writer);
    EXPECT_EQ(report.torn, 0);
    EXPECT_TRUE(report.durableAtReturn);
    std::cout << "[power cuts, " << WriterName(writer) << "] " << io.log().size()
              << " logged calls, " << report.prefixes
              << " cut states checked (each prefix with unflushed folder changes dropped and "
                 "kept): torn "
              << report.torn << ", new file durable once the save returned\n";
  }
}

TEST_F(PowerCutTest, ASaveWithoutTheFileFlushIsCaught) {
  LoggingIo io;
  io.skipFileFsync = true;
  EXPECT_GT(SaveAndCut(io).torn, 0);
}

TEST_F(PowerCutTest, ASaveWithoutTheFolderFlushIsCaught) {
  LoggingIo io;
  io.skipFolderFsync = true;
  CutReport report = SaveAndCut(io);
  EXPECT_EQ(report.torn, 0);             // Old or new, but...
  EXPECT_FALSE(report.durableAtReturn);  // ...the returned save may be lost.
}

}  // namespace
}  // namespace reliability
