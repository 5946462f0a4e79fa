#pragma once
// A file a command writes: a path, or "-" (and /dev/stdout) for standard
// output. Before any work, a command refuses to write over one of its own
// inputs (the same file through any path or link) and, unless --force is
// given, over an existing file.

#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/Files.h"
#include "data/TClientDataSet.h"
#include "files/InputFile.h"
#include "signals/SignalCleanup.h"

namespace cdstool {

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

// Writes `text` to standard output and flushes it; throws ToolError with
// the system's reason when either fails (a full disk, a closed pipe).
void WriteStandardOutput(const std::string& text);

}  // namespace cdstool
