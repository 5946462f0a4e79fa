// A file that is only ever created: it appears whole under its name or not
// at all, never takes the place of a file that appeared meanwhile, and a
// folder that cannot be flushed is said.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/FileIo.h"
#include "core/Files.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

std::string Failure(const std::function<void()>& step) {
  try {
    step();
  } catch (const core::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message().bytes();
  }
  return "";
}

// Fails the flush of a folder.
class FolderFlushFailsIo : public core::FileIo {
 public:
  int Fsync(int fd) override {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      errno = EIO;
      return -1;
    }
    return FileIo::Fsync(fd);
  }
};

TEST(CreatingFileTest, TheNewFileAppearsWholeOnlyWhereNoneIs) {
  TempFolder folder;
  const std::string path = folder / "x.db";
  {
    core::CreatingFile created(path);
    WriteBytes(created.TemporaryName(), {'n', 'e', 'w'});
    EXPECT_EQ(folder.Names().size(), 1u);  // only the temporary so far
    created.Commit();
  }
  EXPECT_EQ(ReadBytes(path), (core::Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"x.db"});

  // A file that took the name while the new one was made stays, and the
  // new one goes.
  const std::string other = folder / "y.db";
  {
    core::CreatingFile created(other);
    WriteBytes(created.TemporaryName(), {'n', 'e', 'w'});
    WriteBytes(other, {'o', 't', 'h', 'e', 'r'});
    EXPECT_EQ(Failure([&] { created.Commit(); }), "EFCreateError: Cannot create file " + other +
                                                      ": a file of that name appeared meanwhile");
  }
  EXPECT_EQ(ReadBytes(other), (core::Bytes{'o', 't', 'h', 'e', 'r'}));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"x.db", "y.db"}));

  // Abandoned: nothing is left.
  { core::CreatingFile abandoned(folder / "z.db"); }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"x.db", "y.db"}));
  EXPECT_EQ(
      Failure([&] { core::CreatingFile none(folder / "no/z.db"); }),
      "EFCreateError: Cannot create file " + folder / "no/z.db" + ": No such file or directory");
}

TEST(CreatingFileTest, AFolderThatCannotBeFlushedIsSaidWithTheFileInPlace) {
  TempFolder folder;
  const std::string path = folder / "x.db";
  FolderFlushFailsIo io;
  core::SetFileIo(&io);
  std::string failure;
  {
    core::CreatingFile created(path);
    WriteBytes(created.TemporaryName(), {'n'});
    failure = Failure([&] { created.Commit(); });
  }
  core::SetFileIo(nullptr);
  EXPECT_EQ(failure,
            "EWriteError: Cannot flush the folder of file " + path + ": " + std::strerror(EIO));
  EXPECT_EQ(ReadBytes(path), core::Bytes{'n'});
}

}  // namespace
