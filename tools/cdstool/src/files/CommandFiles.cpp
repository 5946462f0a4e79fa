/*
 * Turns command-line names into files that can be read, written and named in errors. An input that
 * is a stream becomes a scratch copy on the first call to Path, so outputs have to be checked
 * against inputs before that call. An output takes one of two routes, fixed when it is
 * constructed: bytes go straight to a descriptor, or they collect in a replacement file that
 * Finish commits. Core exceptions from either side pass through FailureFile, which swaps internal
 * paths for the name the user gave and probes the file system for the reason.
 */
#include "files/CommandFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ToolError.h"
#include "core/Exceptions.h"
#include "core/Files.h"
#include "core/Paths.h"
#include "core/String.h"
#include "files/DatasetIo.h"
#include "signals/SignalCleanup.h"
#include "text/Progress.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Why `path` cannot be read, or "" when it can.
std::string WhyNotReadable(const std::string& path) {
  // Without O_NONBLOCK, opening a named pipe that has no writer would hang here, in code that only
  // looks for the reason of an earlier failure.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  struct stat st {};
  std::string why;
  if (fstat(fd, &st) != 0) {
    why = Reason(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = Reason(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
  }
  close(fd);
  return why;
}

// Why `path` cannot be created or replaced, or "" when nothing is found.
std::string WhyNotWritable(const std::string& path) {
  // ENOENT is no obstacle, since the file can still be created; then only the folder decides. Any
  // other failure of stat is itself the reason.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Reason(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    // A file without any write bit is read-only even for the superuser.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Reason(EACCES);
    if (access(path.c_str(), W_OK) != 0) return Reason(errno);
  } else if (errno != ENOENT) {
    return Reason(errno);
  }
  // Tested for an existing file as well as a missing one. Adding an entry to a folder takes both
  // write and search permission, hence the two flags.
  if (access(core::FolderToOpen(path).c_str(), W_OK | X_OK) != 0) return Reason(errno);
  return "";
}

// Standard output and the names of open descriptors: written to, never
// replaced.
int DescriptorOf(const std::string& path) {
  // The result is a descriptor number, or -1 when the path has to be opened by name.
  if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t size = std::strlen(prefix);
    // A prefix with nothing after it is skipped, or it would parse as descriptor 0.
    if (path.compare(0, size, prefix) != 0 || path.size() == size) continue;
    int fd = 0;
    for (std::size_t i = size; i < path.size(); ++i) {
      // The bound is tested before the multiplication: the largest value let through is 1,000,000,
      // which one more digit takes to at most 10,000,009, well inside an int. "/dev/fd/12" goes
      // through 1 to 12.
      if (path[i] < '0' || path[i] > '9' || fd > 1'000'000) return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

// Where `word` stands in `text` as the messages name a file: after a space
// or at the start, and before ": " or at the end; or npos.
std::size_t FindWord(const std::string& text, const std::string& word) {
  // A hit inside a longer word is passed over and the search resumes one character on: "a.cds" is
  // not found in "Cannot open file ba.cds", but is in "Cannot open file a.cds: reason".
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    const bool starts = at == 0 || text[at - 1] == ' ';
    const bool ends = end == text.size() || text.compare(end, 2, ": ") == 0;
    if (starts && ends) return at;
  }
  return std::string::npos;
}

// A write may take only part of the data, as pipes often do, so the loop advances by what was
// accepted and repeats a call that a signal interrupted. A result of 0 sets no errno and is
// reported as EIO, which also keeps the loop from spinning.
void WriteAll(int fd, const char* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ToolError(name + ": cannot write: " + Reason(n < 0 ? errno : EIO));
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

InputFile::InputFile(const std::string& given, StreamStart start)
    : name_(given == "-" ? "standard input" : given),
      path_(given),
      isStdin_(given == "-"),
      start_(start) {
  struct stat st {};
  // A failed stat is not an error yet: a missing path stays uncopied and whoever opens it reports
  // the failure. Redirected standard input that is a regular file has its identity recorded too,
  // so that an output naming the same file can be refused.
  const int found = isStdin_ ? fstat(STDIN_FILENO, &st) : stat(given.c_str(), &st);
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
  const int in = isStdin_ ? STDIN_FILENO : open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw ToolError("Cannot open file " + name_ + ": " + Reason(errno));
  std::vector<char> head;
  bool ended = false;
  try {
    // The start is checked before the scratch folder exists, so a refused stream leaves nothing to
    // remove.
    head = ReadStart(in, ended);
  } catch (...) {
    if (in != STDIN_FILENO) close(in);
    throw;
  }
  copy_ = std::make_unique<ScratchFolder>();
  // The dataset names itself after the last part of its file, so the copy
  // is named as the messages name the input.
  path_ = copy_->PathOf(core::BaseNameOf(name_));
  // O_EXCL insists on a new file, and mode 0600 keeps the copied data from other users.
  const int out = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // Failures from here on are kept as text and thrown only at the end, so both descriptors get
  // closed on every path.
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
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = name_ + ": cannot read: " + Reason(errno);
    if (n <= 0) break;
    try {
      WriteAll(out, buffer, static_cast<std::size_t>(n), "the copy of " + name_);
    } catch (const ToolError& e) {
      failure = e.what();
    }
  }
  if (in != STDIN_FILENO) close(in);
  // Some file systems report a failed write only at close, so its result counts, unless an earlier
  // failure already explains more.
  if (out >= 0 && close(out) != 0 && failure.empty()) {
    failure = "the copy of " + name_ + ": " + Reason(errno);
  }
  if (!failure.empty()) throw ToolError(failure);
  return path_;
}

std::vector<char> InputFile::ReadStart(int in, bool& ended) const {
  // With no check the buffer is empty, the loop never runs, and the caller's copy loop reads the
  // stream from its first byte.
  std::vector<char> head(start_.check ? start_.size : 0);
  std::size_t filled = 0;
  while (filled < head.size()) {
    const ssize_t n = ::read(in, head.data() + filled, head.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ToolError(name_ + ": cannot read: " + Reason(errno));
    if (n == 0) {
      ended = true;
      break;
    }
    filled += static_cast<std::size_t>(n);
  }
  // A stream of 5 bytes when 8 were asked for leaves 5 here with `ended` set. An empty stream
  // reaches the check with size 0.
  head.resize(filled);
  if (start_.check) start_.check(reinterpret_cast<const std::uint8_t*>(head.data()), filled);
  return head;
}

bool InputFile::IsFile(const struct stat& st) const {
  // Device and inode together identify a file, so links and different spellings of a path compare
  // equal. A pipe or device never matches.
  return regular_ && S_ISREG(st.st_mode) && st.st_dev == dev_ && st.st_ino == ino_;
}

OutputFile::OutputFile(const std::string& given)
    : given_(given), name_(given == "-" ? "standard output" : given) {
  fd_ = DescriptorOf(given);
  streams_ = fd_ >= 0;
  struct stat st {};
  // A directory is left as a file rather than a stream, so that writing it fails with a reason. A
  // path that does not exist yet is a file too.
  if (!streams_ && stat(given.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    streams_ = true;  // a pipe or a device, opened when written
  }
}

OutputFile::~OutputFile() {
  if (ownsFd_) close(fd_);
}

void OutputFile::Check(const std::vector<const InputFile*>& inputs, bool force) const {
  struct stat st {};
  // Asking the descriptor finds the file behind a redirection, so standard output sent into an
  // input is refused as well. `force` does not lift that refusal.
  const bool exists = fd_ >= 0 ? fstat(fd_, &st) == 0 : stat(given_.c_str(), &st) == 0;
  if (!exists) return;
  for (const InputFile* input : inputs) {
    if (input->IsFile(st)) {
      throw ToolError(name_ + ": refusing to write over the input " + input->Name() +
                      " (the same file)");
    }
  }
  if (!streams_ && S_ISREG(st.st_mode) && !force) {
    throw ToolError(name_ + ": the file exists (--force replaces it)");
  }
}

void OutputFile::WriteStream(const char* data, std::size_t size) {
  if (fd_ < 0) {
    // No O_CREAT or O_TRUNC: the constructor found a pipe or device already there.
    fd_ = open(given_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw ToolError("Cannot create file " + name_ + ": " + Reason(errno));
    ownsFd_ = true;
  }
  // Text still in the stdio buffer must go out first, or it would land after these bytes, which
  // bypass that buffer.
  if (fd_ == STDOUT_FILENO && std::fflush(stdout) != 0) {
    throw ToolError(name_ + ": cannot write: " + Reason(errno));
  }
  WriteAll(fd_, data, size, name_);
}

void OutputFile::Flush() {
  if (!ownsFd_) return;
  // Cleared before the close, so that the destructor does not close the same number again, even
  // when this throws.
  ownsFd_ = false;
  if (close(fd_) != 0) throw ToolError(name_ + ": cannot write: " + Reason(errno));
}

void OutputFile::Fail(const core::Exception& e) const {
  FailureFile file;
  file.Set(name_, given_);
  throw ToolError(file.About(Utf8(e.Message()), false,
                             dynamic_cast<const core::EFCreateError*>(&e) != nullptr));
}

void OutputFile::Write(const char* data, std::size_t size) {
  if (streams_) {
    WriteStream(data, size);
    return;
  }
  try {
    if (!replacing_) {
      // Registered before the new file exists, so that no signal finds it
      // made and unregistered.
      replacingCleanup_ = SignalCleanup::SaveTemporaries(given_);
      replacing_ = std::make_unique<core::ReplacingFile>(core::FromSystemPath(given_));
    }
    replacing_->Write(reinterpret_cast<const std::uint8_t*>(data), size);
  } catch (const core::Exception& e) {
    // The unfinished replacement is dropped before Fail looks for the reason and throws.
    replacing_.reset();
    Fail(e);
  }
}

void OutputFile::Finish() {
  if (streams_) {
    Flush();
    return;
  }
  // An output that was never written still has to become an empty file, so the replacement is
  // started here with no bytes.
  if (!replacing_) Write(nullptr, 0);
  // Moved into a local, the replacement is gone when this returns or throws, whether or not the
  // commit worked.
  std::unique_ptr<core::ReplacingFile> replacing = std::move(replacing_);
  try {
    replacing->Commit();
  } catch (const core::Exception& e) {
    Fail(e);
  }
}

void OutputFile::Replace(const char* data, std::size_t size) {
  Write(data, size);
  Finish();
}

void OutputFile::Save(data::TClientDataSet& dataSet, bool mergeChanges) {
  FailureFile failure;
  std::string target = given_;
  // Declared outside the branches and the try: the folder must still exist when the error handler
  // probes the temporary path, and the signal clean-up must last through the save.
  std::unique_ptr<ScratchFolder> folder;
  SignalCleanup cleanup;
  if (streams_) {
    folder = std::make_unique<ScratchFolder>();
    // The extension picks the saved form, so the temporary name carries it over: a pipe called
    // "p.xml" gets "out.xml", while "-" gets "out.cds".
    target = folder->PathOf(core::HasXmlExtension(given_) ? "out.xml" : "out.cds");
    // The dataset is named after OUT; the messages of the save name the
    // temporary file.
    failure.Set(name_, given_, target);
  } else {
    cleanup = SignalCleanup::SaveTemporaries(given_);
    failure.Set(name_, given_);
  }
  core::Bytes bytes;
  try {
    SaveDataset(dataSet, target, mergeChanges);
    if (streams_) bytes = core::ReadWholeFile(core::FromSystemPath(target));
  } catch (const core::Exception& e) {
    throw ToolError(failure.About(Utf8(e.Message()), false,
                                  dynamic_cast<const core::EFCreateError*>(&e) != nullptr));
  }
  if (streams_) Replace(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void FailureFile::Set(std::string name, std::string path, std::string alias) {
  name_ = std::move(name);
  path_ = std::move(path);
  alias_ = std::move(alias);
}

std::string FailureFile::About(const std::string& message, bool openFailed,
                               bool createFailed) const {
  if (path_.empty()) return message;
  std::string text = message;
  // The dataset's own messages begin with its name, the file's last part;
  // the file's messages name the path.
  const std::string ownName = core::BaseNameOf(path_) + ": ";
  // For path "in/a.cds", the message "a.cds: bad" becomes "in/a.cds: bad". `named` then stops the
  // name from being put in front a second time.
  bool named = false;
  if (text.compare(0, ownName.size(), ownName) == 0) {
    text = name_ + ": " + text.substr(ownName.size());
    named = true;
  }
  for (const std::string* path : {&path_, &alias_}) {
    if (path->empty()) continue;
    // The lower layers show a path in code page 950, where a character it
    // lacks became "?": that form names the file too.
    for (const std::string& shown : {*path, Utf8(core::PathForMessage(core::String(*path)))}) {
      const std::size_t at = FindWord(text, shown);
      if (at == std::string::npos) continue;
      // This hides scratch paths: a copy of standard input appears under the words "standard
      // input" instead of its temporary path.
      text.replace(at, shown.size(), name_);
      named = true;
      break;
    }
  }
  if (!named && FindWord(text, name_) == std::string::npos) text = name_ + ": " + text;
  // With an alias, that is the file the failed call touched, so the reason is sought there and not
  // at the user's path.
  const std::string& file = alias_.empty() ? path_ : alias_;
  const std::string why = openFailed     ? WhyNotReadable(file)
                          : createFailed ? WhyNotWritable(file)
                                         : std::string();
  if (!why.empty()) text += ": " + why;
  return text;
}

void RefuseUnwritableDatabase(const std::string& path) {
  const std::string why = WhyNotWritable(path);
  if (!why.empty()) throw ToolError(path + ": cannot open the database: " + why);
}

void RefuseDatasetAsCsv(InputFile& input) {
  // The literal is split because a hex escape takes in every hex digit after it, and the C and D
  // that follow would join it.
  static constexpr char kSignature[] =
      "\x89"
      "CDS\r\n\x1a\n";
  // One less than the array, to leave out the terminating zero. A file shorter than the signature
  // fails the length test below and passes as CSV.
  char head[sizeof kSignature - 1] = {};
  const int fd = open(input.Path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // the reader tells why
  const ssize_t n = ::read(fd, head, sizeof head);
  close(fd);
  if (n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0) {
    throw ToolError(input.Name() +
                    ": this is a dataset file, not CSV (cdstool export writes its records as "
                    "CSV; cdstool convert rewrites it in another form)");
  }
}

void WriteStandardOutput(const std::string& text) {
  // The flush belongs to the test: fwrite may only fill the buffer, and a full disk then shows up
  // when the buffer is written out.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw ToolError("standard output: cannot write: " + Reason(errno));
  }
}

}  // namespace cdstool
