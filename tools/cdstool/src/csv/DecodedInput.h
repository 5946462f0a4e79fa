#pragma once
// A file in another character encoding than UTF-8, read as UTF-8 through
// iconv for the CSV reader: Latin-1, Windows-1252, Big5 (taken as code page
// 950, the dataset's own text form) or any encoding iconv knows.

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace cdstool {

// The iconv name of an --encoding text ("big5" is code page 950), or empty
// for UTF-8, which needs no conversion. Throws UsageError for a name iconv
// does not know.
std::string InputEncoding(const std::string& name);

class DecodedInput {
 public:
  // Reads the open descriptor `fd` (not closed here) from where it stands.
  // `encoding` is an InputEncoding. Without `lossy` a code page 950 code
  // that shares its character with another (and so would be stored as the
  // other) is refused.
  DecodedInput(int fd, const std::string& encoding, bool lossy);
  ~DecodedInput();
  DecodedInput(const DecodedInput&) = delete;
  DecodedInput& operator=(const DecodedInput&) = delete;

  // Up to `size` bytes of UTF-8 into `out`; 0 at the end. Throws
  // InputError at the line of bytes that are not text of the encoding, and
  // ToolError when the file cannot be read.
  std::size_t Read(char* out, std::size_t size);

  // The codes --lossy let through that are stored as another code.
  std::size_t ChangedCodes() const { return changed_; }

 private:
  // Converts the next raw bytes into decoded_; false at the end.
  bool Decode();
  // Reads the next chunk of the file into raw_, after what is left of it.
  void ReadRaw();
  // Refuses, or counts under `lossy`, the codes of code page 950 in the
  // bytes just converted that would be stored as another code.
  void CheckCp950(std::string_view consumed);
  // Counts the line breaks of UTF-8 or ASCII-based text, as the reader does.
  void CountLines(const char* begin, const char* end);

  int fd_;
  std::string encoding_;
  bool lossy_;
  bool cp950_;
  iconv_t cd_;
  std::string raw_;  // bytes read and not converted yet, from rawStart_
  std::size_t rawStart_ = 0;
  std::string decoded_;  // converted and not handed out yet, from decodedStart_
  std::size_t decodedStart_ = 0;
  bool ended_ = false;
  int line_ = 1;
  bool lastWasCr_ = false;
  std::size_t changed_ = 0;
};

}  // namespace cdstool
