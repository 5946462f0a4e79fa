/*
 * Checks how a path is split into folder and extension, and how the program finds its own file
 * name. Paths are written in UTF-8 and converted with FromUtf8, because the functions work on code
 * page 950 text, where a character's second byte can equal an ASCII one. The last test sets an
 * override that holds for the whole process and must clear it again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/AppPath.h"

namespace {

using core::FromUtf8;

TEST(AppPathTest, ExtractFilePath) {
  struct Case {
    const char* fileName;  // UTF-8, stored as code page 950.
    const char* folder;
  };
  // The folder runs up to and including the last slash, so "/a/b/" comes back whole and a bare
  // name gives an empty folder.
  const Case cases[] = {
      {"/usr/bin/cdstimer", "/usr/bin/"},
      {"cdstimer", ""},
      {"", ""},
      {"/", "/"},
      {"/cdstimer", "/"},
      {"/a/b/", "/a/b/"},
      {"./cdstimer", "./"},
      // Every character of this folder ends in the byte 0x5C.
      {"/opt/許功蓋/cdstimer", "/opt/許功蓋/"},
      {"/opt/許功蓋", "/opt/"},
      {"/opt/功/蓋/x", "/opt/功/蓋/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    EXPECT_EQ(core::ExtractFilePath(FromUtf8(c.fileName)), FromUtf8(c.folder));
  }
  // A lead byte cut off at the very end does not reach past the string.
  EXPECT_EQ(core::ExtractFilePath(core::String("/a/\xb3")), core::String("/a/"));
}

TEST(AppPathTest, ExtractFileExt) {
  struct Case {
    const char* fileName;
    const char* ext;
  };
  // The extension starts at the last dot of the file name and keeps it: "a.tar.gz" gives ".gz",
  // while the dot in the folder "x.d" does not count.
  const Case cases[] = {
      {"/x/xxx.cds", ".cds"}, {"/x/data.XML", ".XML"}, {"/x/a.tar.gz", ".gz"},
      {"/x.d/noext", ""},     {"noext", ""},           {"/x/許功蓋.cds", ".cds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    EXPECT_EQ(core::ExtractFileExt(FromUtf8(c.fileName)), FromUtf8(c.ext));
  }
}

TEST(AppPathTest, ApplicationFileNameIsTheRunningExecutable) {
  core::String fileName = core::ApplicationFileName();
  ASSERT_FALSE(fileName.empty());
  EXPECT_EQ(fileName[0], '/');
  struct stat reported {
  }, running{};
  ASSERT_EQ(stat(core::ToSystemPath(fileName).c_str(), &reported), 0);
  ASSERT_EQ(stat("/proc/self/exe", &running), 0);
  // Inode and device together identify a file, so this holds even if the two paths are spelled
  // differently.
  EXPECT_EQ(reported.st_ino, running.st_ino);
  EXPECT_EQ(reported.st_dev, running.st_dev);
}

TEST(AppPathTest, OverridePutsTheProgramInAnotherFolder) {
  core::String real = core::ApplicationFileName();
  core::SetApplicationFileNameOverride(FromUtf8("/opt/許功蓋/cdstimer"));
  EXPECT_EQ(core::ExtractFilePath(core::ApplicationFileName()) + "xxx.cds",
            FromUtf8("/opt/許功蓋/xxx.cds"));
  // An empty name removes the override; the next check proves that the real path is back.
  core::SetApplicationFileNameOverride(core::String());
  EXPECT_EQ(core::ApplicationFileName(), real);
}

}  // namespace
