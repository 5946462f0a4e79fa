// The tool's copy of a streamed input goes through the I/O seam: a failure
// the seam gives at each step comes out as that step's message, and the
// input and the copy are closed whatever failed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "ToolError.h"
#include "core/FileIo.h"
#include "files/InputFile.h"

namespace {

// Fails one kind of step with `error`, and logs the descriptors it opened and
// closed.
class FailingIo : public core::FileIo {
 public:
  enum Step { kNone, kRead, kCreate, kCloseCopy };
  FailingIo(Step step, int error) : step_(step), error_(error) {}

  int Open(const char* path, int flags, mode_t mode) override {
    const bool create = (flags & O_CREAT) != 0;
    if (create && step_ == kCreate) return Fail();
    const int fd = core::FileIo::Open(path, flags, mode);
    if (fd >= 0) open_.insert(fd);
    if (create) copy_ = fd;
    return fd;
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    return step_ == kRead ? Fail() : core::FileIo::Read(fd, buffer, size);
  }
  int Close(int fd) override {
    open_.erase(fd);
    const int result = core::FileIo::Close(fd);
    return fd == copy_ && step_ == kCloseCopy ? Fail() : result;
  }
  const std::set<int>& StillOpen() const { return open_; }

 private:
  int Fail() {
    errno = error_;
    return -1;
  }
  Step step_;
  int error_;
  int copy_ = -1;
  std::set<int> open_;
};

TEST(ToolFilesSeamTest, EachStepOfAStreamsCopyFailsWithItsOwnMessage) {
  const struct {
    const char* name;
    FailingIo::Step step;
    int error;
    std::string expected;  // NAME stands for the input's name, REASON for the error's text
  } cases[] = {
      {"the read", FailingIo::kRead, EIO, "NAME: cannot read: REASON"},
      {"the copy's creation", FailingIo::kCreate, ENOSPC, "cannot make a copy of NAME: REASON"},
      {"the copy's close", FailingIo::kCloseCopy, EIO, "the copy of NAME: REASON"},
      {"nothing", FailingIo::kNone, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "t1\n1\n", 5), 5);
    close(ends[1]);
    const std::string given = "/dev/fd/" + std::to_string(ends[0]);
    FailingIo io(c.step, c.error);
    core::SetFileIo(&io);
    std::string failure;
    try {
      cdstool::InputFile input(given);
      EXPECT_NE(input.Path(), given);  // the copy's
    } catch (const cdstool::ToolError& e) {
      failure = e.what();
    }
    core::SetFileIo(nullptr);
    close(ends[0]);
    std::string expected = c.expected;
    if (const auto at = expected.find("NAME"); at != std::string::npos) {
      expected.replace(at, 4, given);
    }
    if (const auto at = expected.find("REASON"); at != std::string::npos) {
      expected.replace(at, 6, std::strerror(c.error));
    }
    EXPECT_EQ(failure, expected);
    EXPECT_TRUE(io.StillOpen().empty());
  }
}

}  // namespace
