#pragma once
// The files a command line names. An input is a path, or "-" for standard
// input; an output is a path, or "-" (and /dev/stdout) for standard output.
// Before any work, a command refuses to write over one of its own inputs
// (the same file through any path or link) and, unless --force is given,
// over an existing file. Failures name the file they are about.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/Files.h"
#include "data/TClientDataSet.h"
#include "files/ScratchFolder.h"

namespace cdstool {

// What a stream's first bytes must pass before the rest of it is copied:
// its first `size` bytes (fewer when it ends sooner) go to `check`, which
// throws to refuse the stream.
struct StreamStart {
  std::size_t size = 0;
  void (*check)(const std::uint8_t* bytes, std::size_t size) = nullptr;
};

class InputFile {
 public:
  // Standard input ("-"), a named pipe or a device is copied into a private
  // temporary file first: the readers take a file they may read more than
  // once. Throws ToolError when it cannot be read, and what `start` throws.
  explicit InputFile(const std::string& given, StreamStart start = {});
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The file to read (system encoding); a copy is made on the first call,
  // so a command can refuse its outputs before reading its input.
  const std::string& Path();
  // The name messages use: the path as given, or "standard input".
  const std::string& Name() const { return name_; }
  // True when this input is the regular file `st` describes.
  bool IsFile(const struct stat& st) const;

 private:
  // The stream's first bytes, read from `in` and passed by `start_`;
  // `ended` tells that the stream ended within them.
  std::vector<char> ReadStart(int in, bool& ended) const;

  std::string name_;
  std::string path_;
  bool isStdin_ = false;
  StreamStart start_;
  bool copied_ = false;   // read once into `copy_`: standard input, a pipe, a device
  bool regular_ = false;  // a regular file (the one dev_ and ino_ name)
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::unique_ptr<ScratchFolder> copy_;
};

class OutputFile {
 public:
  explicit OutputFile(const std::string& given);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Name() const { return name_; }

  // Throws ToolError when the output is one of `inputs`, or, without
  // `force`, when it is an existing file (not a device or a pipe, which are
  // written to, not replaced).
  void Check(const std::vector<const InputFile*>& inputs, bool force) const;
  void Check(const InputFile& input, bool force) const { Check({&input}, force); }

  // True for standard output, a pipe or a device: the output is written as
  // it goes; a file is replaced whole when it is finished.
  bool Streams() const { return streams_; }
  // Writes to a stream as it goes; to a file, into the new file that
  // Finish puts in its place (the file itself is untouched until then).
  // Throws ToolError naming the output.
  void Write(const char* data, std::size_t size);
  // Ends the output: a file is replaced by what was written (empty when
  // nothing was), crash-safe; a stream is flushed. An output left
  // unfinished leaves a file as it was. Throws ToolError naming the output.
  void Finish();
  // Write and Finish in one step.
  void Replace(const char* data, std::size_t size);

  // Saves the dataset: to a file in the form its name chooses, to a stream
  // in the form the name chooses (binary for "-").
  void Save(data::TClientDataSet& dataSet, bool mergeChanges);

 private:
  void Flush();
  void WriteStream(const char* data, std::size_t size);
  [[noreturn]] void Fail(const core::Exception& e) const;

  std::string given_;
  std::string name_;
  bool streams_ = false;
  int fd_ = -1;          // the stream's descriptor
  bool ownsFd_ = false;  // opened here (a pipe or device named by path)
  // A file: its new content, and the clean-up of it on a signal.
  SignalCleanup replacingCleanup_;
  std::unique_ptr<core::ReplacingFile> replacing_;
};

// The file a command's failure is about: names it in a message that does
// not name it yet (the dataset names itself after the file's last part),
// and tells why a file could not be opened or created.
class FailureFile {
 public:
  void Set(InputFile& file) { Set(file.Name(), file.Path()); }
  // `alias`: another path the file's messages may name (a temporary file
  // written in its stead); the system's reason is then asked of it.
  void Set(std::string name, std::string path, std::string alias = {});
  // `message` (UTF-8) about the file; `openFailed` and `createFailed` add
  // the system's reason for the file.
  std::string About(const std::string& message, bool openFailed, bool createFailed) const;

 private:
  std::string name_;
  std::string path_;
  std::string alias_;
};

// Throws ToolError "PATH: cannot open the database: REASON" when the
// database `path` cannot be created or replaced, or its folder written (it
// keeps its journal there): the system's own reason, before any work.
void RefuseUnwritableDatabase(const std::string& path);

// Throws ToolError when the input starts as a dataset file does, naming it
// and the commands that read one: CSV was expected.
void RefuseDatasetAsCsv(InputFile& input);

// Writes `text` to standard output and flushes it; throws ToolError with
// the system's reason when either fails (a full disk, a closed pipe).
void WriteStandardOutput(const std::string& text);

}  // namespace cdstool
