#pragma once
// The import's input, opened once: its first bytes tell a SQLite database
// or a dataset file from CSV, and each pass of the CSV reader reads it again
// from its start through the same descriptor. Every call goes through core's
// I/O seam.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cdstool {

class OpenedInput {
 public:
  // How many first bytes Head() holds: enough for every header asked of it.
  static constexpr std::size_t kHeadSize = 64;

  // Opens `path` (system encoding) for reading; `shown` names it in
  // messages. A failed open is kept, and Fd() reports it, so that an input
  // that cannot be opened only has no first bytes until then.
  OpenedInput(const std::string& path, const std::string& shown);
  ~OpenedInput();
  OpenedInput(const OpenedInput&) = delete;
  OpenedInput& operator=(const OpenedInput&) = delete;

  // Up to kHeadSize first bytes: fewer for a shorter file, none for one
  // that could not be opened or read.
  const std::vector<std::uint8_t>& Head() const { return head_; }
  // The open descriptor. Throws ToolError "Cannot open file NAME: REASON"
  // when the open failed.
  int Fd() const;
  // The size seen now, 0 when unknown.
  std::size_t Size() const;
  // Back to the start, for the next pass. Throws ToolError.
  void Rewind() const;

 private:
  std::string shown_;
  int fd_;
  int openError_ = 0;
  std::vector<std::uint8_t> head_;
};

}  // namespace cdstool
