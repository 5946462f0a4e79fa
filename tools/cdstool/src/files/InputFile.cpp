/*
 * Gives a command's input as a path that can be opened more than once. The constructor only looks
 * at the input: it refuses a folder, notes which regular file it is, and marks streams for
 * copying. The first call of Path() does the copying: ReadStart takes and checks the first bytes,
 * then these and the rest go into a file in a ScratchFolder. The copy goes with the object, so its
 * path must not outlive it.
 */
#include "files/InputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ToolError.h"
#include "core/FileIo.h"
#include "core/Paths.h"
#include "data/PacketStart.h"
#include "files/FileReasons.h"
#include "text/Progress.h"

namespace cdstool {

InputFile::InputFile(const std::string& given, StreamStart start)
    : name_(given == "-" ? "standard input" : given),
      path_(given),
      isStdin_(given == "-"),
      start_(start) {
  core::FileIo& io = core::CurrentFileIo();
  struct stat st {};
  const int found = isStdin_ ? io.Fstat(STDIN_FILENO, &st) : io.Stat(given.c_str(), &st);
  // Device and inode identify the file whatever path or link leads to it; IsFile compares them. A
  // path that cannot be examined is not refused here, and Path() returns it as given.
  if (found == 0 && S_ISREG(st.st_mode)) {
    regular_ = true;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  if (found == 0 && S_ISDIR(st.st_mode)) {
    throw ToolError("Cannot open file " + name_ + ": " + Reason(EISDIR));
  }
  // A pipe or a device (as <(command) gives) is read once, like standard
  // input.
  copied_ = isStdin_ || (found == 0 && !S_ISREG(st.st_mode));
}

InputFile::~InputFile() = default;

const std::string& InputFile::Path() {
  if (!copied_ || copy_) return path_;
  // A forgotten redirection would look like a hang.
  if (isStdin_ && isatty(STDIN_FILENO) == 1) {
    PrintNotice("reading standard input (the terminal); end it with Ctrl-D");
  }
  core::FileIo& io = core::CurrentFileIo();
  const int in = isStdin_ ? STDIN_FILENO : io.Open(path_.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (in < 0) throw ToolError("Cannot open file " + name_ + ": " + Reason(errno));
  std::vector<char> head;
  bool ended = false;
  // The check runs before the folder is made, so a refused stream leaves no copy behind. The
  // descriptor has no owning object, hence the close before the exception goes on.
  try {
    head = ReadStart(in, ended);
  } catch (...) {
    if (in != STDIN_FILENO) io.Close(in);
    throw;
  }
  copy_ = std::make_unique<ScratchFolder>();
  // The dataset names itself after the last part of its file, so the copy
  // is named as the messages name the input.
  path_ = copy_->PathOf(core::BaseNameOf(name_));
  const int out = io.Open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // From here errors are collected instead of thrown, so that both descriptors are closed before
  // the one throw at the end. The first failure is the one reported.
  std::string failure;
  if (out < 0) failure = "cannot make a copy of " + name_ + ": " + Reason(errno);
  if (failure.empty() && !head.empty()) {
    try {
      WriteAll(out, head.data(), head.size(), "the copy of " + name_);
    } catch (const ToolError& e) {
      failure = e.what();
    }
  }
  char buffer[1 << 16];
  // A terminal reads on after its end of input: the end is read once.
  while (failure.empty() && !ended) {
    const ssize_t n = io.Read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = name_ + ": cannot read: " + Reason(errno);
    if (n <= 0) break;
    try {
      WriteAll(out, buffer, static_cast<std::size_t>(n), "the copy of " + name_);
    } catch (const ToolError& e) {
      failure = e.what();
    }
  }
  if (in != STDIN_FILENO) io.Close(in);
  // A close can report a write error that came late, so its result counts too.
  if (out >= 0 && io.Close(out) != 0 && failure.empty()) {
    failure = "the copy of " + name_ + ": " + Reason(errno);
  }
  if (!failure.empty()) throw ToolError(failure);
  return path_;
}

std::vector<char> InputFile::ReadStart(int in, bool& ended) const {
  // Without a check the buffer is empty, nothing is read and `ended` stays false. With a size of
  // 64 and a stream of 10 bytes, the head shrinks to 10 and `ended` becomes true.
  std::vector<char> head(start_.check ? start_.size : 0);
  std::size_t filled = 0;
  // One read of a pipe may return fewer bytes than asked for, so reading goes on until the head is
  // full or the stream ends.
  while (filled < head.size()) {
    const ssize_t n = core::CurrentFileIo().Read(in, head.data() + filled, head.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ToolError(name_ + ": cannot read: " + Reason(errno));
    if (n == 0) {
      ended = true;
      break;
    }
    filled += static_cast<std::size_t>(n);
  }
  head.resize(filled);
  if (start_.check) start_.check(reinterpret_cast<const std::uint8_t*>(head.data()), filled);
  return head;
}

bool InputFile::IsFile(const struct stat& st) const {
  return regular_ && S_ISREG(st.st_mode) && st.st_dev == dev_ && st.st_ino == ino_;
}

void RefuseDatasetAsCsv(const InputFile& input, const std::vector<std::uint8_t>& head) {
  if (data::StartsAsBinaryPacket(head.data(), head.size())) {
    throw ToolError(input.Name() +
                    ": this is a dataset file, not CSV (cdstool export writes its records as "
                    "CSV; cdstool convert rewrites it in another form)");
  }
}

}  // namespace cdstool
