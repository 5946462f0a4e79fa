// A real partial write: the file-size limit cuts the new file short (a short
// write, then EFBIG), as a full disk would mid-write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <iostream>

#include "ChildProcess.h"
#include "SaveOutcome.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/Files.h"

namespace reliability {
namespace {

// Limits below the new file's size: none, inside the first write, at page
// and write-size edges, and inside the second write.
const rlim_t kLimits[] = {0,      1,      2,       511,     512,     513,     4095,    4096,
                          4097,   8191,   8192,    65535,   65536,   65537,   100000,  131072,
                          200000, 262144, 262145,  300000,  400000,  524287,  524288,  524289,
                          700000, 900000, 1048575, 1048576, 1048577, 1200000, 1500000, 1572866};

TEST(PartialWriteTest, FileSizeLimitCutsTheNewFileAndTheOldStays) {
  static_assert(std::size(kLimits) == 32);
  testing_support::TempFolder folder;
  std::string path = folder / "xxx.cds";
  core::Bytes oldBytes = testing_support::RandomBytes(300000, 3);
  core::Bytes newBytes = testing_support::RandomBytes((3u << 19) + 3, 4);  // 1.5 MiB + 3.
  int refused = 0;
  for (rlim_t limit : kLimits) {
    SCOPED_TRACE(testing::Message() << "limit " << limit);
    ASSERT_LT(limit, newBytes.size());
    testing_support::WriteBytes(path, oldBytes);
    testing_support::ChildResult child = testing_support::RunInForkedChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      rlimit fileSize{limit, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &fileSize);
      try {
        core::ReplaceFile(path, newBytes);
      } catch (const core::EWriteError& e) {
        return e.Message().bytes();
      }
      return std::string("saved");
    });
    ASSERT_TRUE(child.exited) << "signal " << child.signal;
    EXPECT_EQ(child.output, "Cannot write file " + path + ": File too large");
    EXPECT_EQ(OutcomeAt(path, oldBytes, newBytes), Outcome::kOld);
    EXPECT_EQ(Leftovers(folder, {"xxx.cds"}), std::vector<std::string>{});
    refused += child.output != "saved";
  }
  std::cout << "[partial writes] " << std::size(kLimits) << " file-size limits from 0 to "
            << kLimits[std::size(kLimits) - 1] << " bytes under a " << newBytes.size()
            << "-byte save: " << refused << " refused with the old file intact\n";
}

}  // namespace
}  // namespace reliability
