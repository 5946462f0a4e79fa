// A small tmpfs at 16 levels of free space, from none to more than the new
// file needs: each save either puts the new file in place or fails with
// "No space left on device" and leaves the old one.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ChildProcess.h"
#include "SaveOutcome.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/Files.h"

namespace reliability {
namespace {

constexpr std::size_t kPage = 4096;
constexpr int kLevels = 16;
constexpr std::size_t kPagesPerLevel = 6;  // 0 to 90 free pages; the new file needs 74.

bool WriteText(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// A mount namespace of its own for the calling (child) process. Without the
// privilege for that, a user namespace in which it is its own superuser,
// where the system allows those.
std::string PrivateMountNamespace() {
  if (unshare(CLONE_NEWNS) == 0) return "";
  std::string plain = std::string("unshare: ") + std::strerror(errno);
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    return plain + "; as a user namespace: " + std::strerror(errno);
  }
  if (!WriteText("/proc/self/setgroups", "deny") ||
      !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    return plain + "; cannot map the user into its namespace";
  }
  return "";
}

// In a mount namespace of the calling (child) process only, so nothing is
// left mounted when the test ends, however it ends.
std::string MountTmpfs(const std::string& where) {
  std::string error = PrivateMountNamespace();
  if (!error.empty()) return error;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("private mounts: ") + std::strerror(errno);
  }
  if (mount("tmpfs", where.c_str(), "tmpfs", 0, "size=2m,mode=0755") != 0) {
    return std::string("mount tmpfs: ") + std::strerror(errno);
  }
  return "";
}

std::size_t FreeBytes(const std::string& where) {
  struct statvfs vfs {};
  statvfs(where.c_str(), &vfs);
  return static_cast<std::size_t>(vfs.f_bavail) * vfs.f_frsize;
}

// Fills the file system until exactly `free` bytes are left (page-rounded).
void LeaveFree(const std::string& filler, const std::string& where, std::size_t free) {
  std::size_t available = FreeBytes(where);
  std::size_t size = available > free ? available - free : 0;
  std::ofstream(filler, std::ios::binary) << std::string(size, 'f');
}

TEST(FullDiskTest, SavesOnASmallTmpfsAtSixteenLevelsOfFreeSpace) {
  testing_support::TempFolder folder;
  std::string mountPoint = folder / "mnt";
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
  testing_support::ChildResult probe =
      testing_support::RunInForkedChild([&] { return MountTmpfs(mountPoint); });
  if (!probe.exited || !probe.output.empty()) {
    GTEST_SKIP() << "SKIPPED: cannot mount a tmpfs here (" << probe.output << ")";
  }

  const std::string path = mountPoint + "/xxx.cds";
  const core::Bytes oldBytes = testing_support::RandomBytes(100000, 5);
  const core::Bytes newBytes = testing_support::RandomBytes(300000, 6);
  // Each level's line: free bytes, what the save reported, what the path
  // holds afterwards, and how many other files (besides the filler) remain.
  testing_support::ChildResult run = testing_support::RunInForkedChild([&] {
    std::string error = MountTmpfs(mountPoint);
    if (!error.empty()) return error;
    std::ostringstream report;
    for (int level = 0; level < kLevels; ++level) {
      std::filesystem::remove_all(mountPoint + "/filler");
      testing_support::WriteBytes(path, oldBytes);
      LeaveFree(mountPoint + "/filler", mountPoint, level * kPagesPerLevel * kPage);
      std::size_t free = FreeBytes(mountPoint);
      std::string message = "saved";
      try {
        core::ReplaceFile(path, newBytes);
      } catch (const core::Exception& e) {
        message = e.Message().bytes();
      }
      long others = std::distance(std::filesystem::directory_iterator(mountPoint),
                                  std::filesystem::directory_iterator()) -
                    2;
      report << free << '\t' << message << '\t' << OutcomeName(OutcomeAt(path, oldBytes, newBytes))
             << '\t' << others << '\n';
    }
    return report.str();
  });
  ASSERT_TRUE(run.exited && run.exit_code == 0) << run.output;

  std::istringstream lines(run.output);
  std::string line;
  int levels = 0, saved = 0, refused = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string free, message, outcome, others;
    std::getline(fields, free, '\t');
    std::getline(fields, message, '\t');
    std::getline(fields, outcome, '\t');
    std::getline(fields, others, '\t');
    SCOPED_TRACE(line);
    ++levels;
    EXPECT_EQ(others, "0");
    if (message == "saved") {
      ++saved;
      EXPECT_EQ(outcome, "new");
    } else {
      ++refused;
      EXPECT_EQ(outcome, "old");
      EXPECT_EQ(message, "Cannot write file " + path + ": No space left on device");
    }
  }
  EXPECT_EQ(levels, kLevels);
  EXPECT_GT(saved, 0);
  EXPECT_GT(refused, 0);
  std::cout << "[full disk] tmpfs of 2 MiB, " << levels << " levels of free space from 0 to "
            << (kLevels - 1) * kPagesPerLevel * kPage << " bytes, " << newBytes.size()
            << "-byte save: " << refused << " refused with the old file intact, " << saved
            << " saved, 0 torn\n";
}

}  // namespace
}  // namespace reliability
