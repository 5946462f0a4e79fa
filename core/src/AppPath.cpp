#include "core/AppPath.h"

#include <unistd.h>

#include <string>

namespace core {
namespace {

String& FileNameOverride() {
  static String path;
  return path;
}

// The position just past the last byte in `fileName` for which `isMark`
// holds, 0 when there is none. The name is the system's bytes: under code
// page 950 it is scanned in whole characters, so a mark byte that is the
// second byte of a valid double-byte character never counts, while a lead
// byte without a valid trail byte is a byte of its own and hides nothing.
// Other encodings never put an ASCII byte inside a character.
template <typename Predicate>
std::size_t EndOfLastMark(const String& fileName, Predicate isMark) {
  const bool doubleByte = SystemUsesCp950();
  std::size_t end = 0;
  for (std::size_t i = 0; i < fileName.size(); ++i) {
    if (doubleByte && IsLeadByte(fileName[i]) && i + 1 < fileName.size() &&
        IsTrailByte(fileName[i + 1])) {
      ++i;  // The trail byte goes with its lead byte.
    } else if (isMark(fileName[i])) {
      end = i + 1;
    }
  }
  return end;
}

bool IsSeparator(unsigned char byte) { return byte == '/'; }

// The link /proc/self/exe names the executable in the system's own bytes.
std::string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

String ApplicationFileName() {
  if (!FileNameOverride().empty()) return FileNameOverride();
  return String(ExecutablePath());
}

void SetApplicationFileNameOverride(const String& path) { FileNameOverride() = path; }

String ExtractFilePath(const String& fileName) {
  return String(fileName.view().substr(0, EndOfLastMark(fileName, IsSeparator)));
}

String ExtractFileExt(const String& fileName) {
  std::size_t folderEnd = EndOfLastMark(fileName, IsSeparator);
  std::size_t dotEnd = EndOfLastMark(fileName, [](unsigned char byte) { return byte == '.'; });
  if (dotEnd == 0 || dotEnd <= folderEnd) return String();
  return String(fileName.view().substr(dotEnd - 1));
}

String LowerCase(const String& text) {
  std::string out = text.bytes();
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(byte)) {
      ++i;
    } else if (byte >= 'A' && byte <= 'Z') {
      out[i] = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return String(std::move(out));
}

}  // namespace core
