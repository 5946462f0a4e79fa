/*
 * Writes a command's output in one of two ways, chosen in the constructor. A stream gets its bytes
 * directly through a descriptor; a file is built as a core::ReplacingFile that takes the target's
 * place only when Finish commits it. Check belongs before the first Write, and Finish after the
 * last. Save writes a dataset straight to a file, but for a stream goes through a temporary file
 * and then Replace. Library exceptions leave as ToolErrors that name the output.
 */
#include "files/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ToolError.h"
#include "core/FileIo.h"
#include "core/Paths.h"
#include "core/String.h"
#include "files/DatasetIo.h"
#include "files/FailureFile.h"
#include "files/FileReasons.h"
#include "files/ScratchFolder.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// Standard output and the names of open descriptors: written to, never
// replaced.
int DescriptorOf(const std::string& path) {
  if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t size = std::strlen(prefix);
    if (path.compare(0, size, prefix) != 0 || path.size() == size) continue;
    int fd = 0;
    for (std::size_t i = size; i < path.size(); ++i) {
      // The limit is tested before the multiplication, so `fd` stays near ten million at most and
      // cannot overflow. "/dev/fd/3" gives 3, while "/dev/fd/3x" gives -1 and is treated as an
      // ordinary path.
      if (path[i] < '0' || path[i] > '9' || fd > 1'000'000) return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

}  // namespace

OutputFile::OutputFile(const std::string& given)
    : given_(given), name_(given == "-" ? "standard output" : given) {
  fd_ = DescriptorOf(given);
  streams_ = fd_ >= 0;
  struct stat st {};
  if (!streams_ && core::CurrentFileIo().Stat(given.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISDIR(st.st_mode)) {
    streams_ = true;  // a pipe or a device, opened when written
  }
}

OutputFile::~OutputFile() {
  if (ownsFd_) core::CurrentFileIo().Close(fd_);
}

void OutputFile::Check(const std::vector<const InputFile*>& inputs, bool force) const {
  core::FileIo& io = core::CurrentFileIo();
  struct stat st {};
  // A descriptor is examined itself, so standard output redirected onto an input file is caught
  // below even though "-" names no path.
  const bool exists = fd_ >= 0 ? io.Fstat(fd_, &st) == 0 : io.Stat(given_.c_str(), &st) == 0;
  if (!exists) return;
  for (const InputFile* input : inputs) {
    if (input->IsFile(st)) {
      throw ToolError(name_ + ": refusing to write over the input " + input->Name() +
                      " (the same file)");
    }
  }
  // Standard output redirected to an existing regular file passes without `force`, since it counts
  // as a stream.
  if (!streams_ && S_ISREG(st.st_mode) && !force) {
    throw ToolError(name_ + ": the file exists (--force replaces it)");
  }
}

void OutputFile::WriteStream(const char* data, std::size_t size) {
  if (fd_ < 0) {
    // There is no O_CREAT: the constructor found the pipe or device in place, and a regular file
    // must not be made in its stead if it has gone.
    fd_ = core::CurrentFileIo().Open(given_.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd_ < 0) throw ToolError("Cannot create file " + name_ + ": " + Reason(errno));
    ownsFd_ = true;
  }
  // WriteAll bypasses stdio, so text still buffered in stdout has to go out first to keep its
  // place before these bytes.
  if (fd_ == STDOUT_FILENO && std::fflush(stdout) != 0) {
    throw ToolError(name_ + ": cannot write: " + Reason(errno));
  }
  WriteAll(fd_, data, size, name_);
}

void OutputFile::Flush() {
  if (!ownsFd_) return;
  // Cleared before the close, so the destructor does not close the descriptor a second time if
  // this throws. Descriptors not opened here are left open.
  ownsFd_ = false;
  if (core::CurrentFileIo().Close(fd_) != 0)
    throw ToolError(name_ + ": cannot write: " + Reason(errno));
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
    replacing_.reset();
    Fail(e);
  }
}

void OutputFile::Finish() {
  if (streams_) {
    Flush();
    return;
  }
  // An empty write creates the new file, so an output that got no data still ends as an empty
  // file.
  if (!replacing_) Write(nullptr, 0);
  // Moved into a local so that the object is destroyed on return, whether the commit succeeds or
  // throws.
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
  std::unique_ptr<ScratchFolder> folder;
  SignalCleanup cleanup;
  if (streams_) {
    folder = std::make_unique<ScratchFolder>();
    // The save takes its form from the extension, so the temporary name carries over that of the
    // output: a pipe named "p.xml" gets XML, "-" gets "out.cds".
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
    // The saved file is read back whole before anything is sent, so a save that fails puts no
    // partial dataset into the stream.
    if (streams_) bytes = core::ReadWholeFile(core::FromSystemPath(target));
  } catch (const core::Exception& e) {
    throw ToolError(failure.About(Utf8(e.Message()), false,
                                  dynamic_cast<const core::EFCreateError*>(&e) != nullptr));
  }
  // Outside the try because Replace already throws ToolErrors that name the output.
  if (streams_) Replace(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteStandardOutput(const std::string& text) {
  // fwrite may only fill the buffer, so a full disk can show first in fflush; both results are
  // needed.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw ToolError("standard output: cannot write: " + Reason(errno));
  }
}

}  // namespace cdstool
