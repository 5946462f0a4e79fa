#pragma once
// A file a command reads: a path, or "-" for standard input.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// Throws ToolError when the input's first bytes `head` start a dataset
// file, as the data layer tells by them, naming it and the commands that
// read one: CSV was expected.
void RefuseDatasetAsCsv(const InputFile& input, const std::vector<std::uint8_t>& head);

}  // namespace cdstool
