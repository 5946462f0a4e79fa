// A file whose header declares another size than the file has is refused
// from its first bytes: the rest is never read, and the refused file is
// left as it was (not filled in, not replaced).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "DataTestSupport.h"
#include "core/FileIo.h"

namespace datatest {
namespace {

// Counts the bytes every read of a file returns, and fails the reads past
// 64 MiB, so that a file read whole fails the test rather than the machine.
class CountingIo : public core::FileIo {
 public:
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    if (read > (std::size_t{64} << 20)) {
      errno = EIO;
      return -1;
    }
    const ssize_t n = FileIo::Read(fd, buffer, size);
    if (n > 0) read += static_cast<std::size_t>(n);
    return n;
  }
  std::size_t read = 0;
};

class FileSizeCheckTest : public DataTest {
 protected:
  core::String file{dir / "xxx.cds"};
};

TEST_F(FileSizeCheckTest, AHugeSparseFileIsRefusedFromItsHeaderAndLeftAsItIs) {
  WriteDefaultPacket(file);
  const off_t packetSize = static_cast<off_t>(ReadText(file).size());
  const off_t hugeSize = off_t{1} << 30;
  ASSERT_EQ(::truncate(file.c_str(), hugeSize), 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  auto ds = NewDataSet(file);
  CountingIo io;
  core::SetFileIo(&io);
  const std::string failure = Failure([&] { ds->Open(); });
  core::SetFileIo(nullptr);
  EXPECT_NE(failure.find("EDBClient: "), std::string::npos) << failure;
  EXPECT_NE(failure.find("the header gives a size of " + std::to_string(packetSize) +
                         " bytes but the packet has " + std::to_string(hugeSize)),
            std::string::npos)
      << failure;
  EXPECT_LT(io.read, std::size_t{1} << 20);

  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, hugeSize);
  EXPECT_EQ(after.st_blocks, before.st_blocks);

  // Put right, the same dataset opens it.
  ASSERT_EQ(::truncate(file.c_str(), packetSize), 0);
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 3);
}

// A file that starts neither form is refused from its first bytes, with
// the engine's text, whatever size it has or claims: a huge sparse file of
// zeros, random bytes before it, and a file that tells size 0 but reads
// on (the system's page map of this process, through a link).
TEST_F(FileSizeCheckTest, WhatStartsNoPacketIsRefusedFromItsFirstBytes) {
  const core::String link{dir / "pagemap.cds"};
  ASSERT_EQ(::symlink("/proc/self/pagemap", link.c_str()), 0);
  std::string random(4096, '\0');
  unsigned seed = 11;
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  random[0] = 'x';
  for (const bool randomFirst : {false, true}) {
    WriteText(file, randomFirst ? random : std::string());
    ASSERT_EQ(::truncate(file.c_str(), off_t{1} << 31), 0);
    for (const core::String& path : {file, link}) {
      if (path == link && randomFirst) continue;
      SCOPED_TRACE(path.c_str());
      auto ds = NewDataSet(path);
      CountingIo io;
      core::SetFileIo(&io);
      const std::string failure = Failure([&] { ds->Open(); });
      core::SetFileIo(nullptr);
      EXPECT_NE(failure.find("EDBClient: "), std::string::npos) << failure;
      EXPECT_NE(failure.find("neither a binary nor an XML data packet"), std::string::npos)
          << failure;
      EXPECT_LT(io.read, std::size_t{1} << 20);
    }
  }
}

}  // namespace
}  // namespace datatest
