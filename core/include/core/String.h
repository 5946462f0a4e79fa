#pragma once
// core::String: the program's byte string. Every text of the program is held
// as code page 950 (Big5) bytes; conversion to Unicode happens only where
// text meets Qt. Paths are the exception: a String that holds a path holds
// the system's own bytes (as /proc/self/exe, argv and the file system give
// them), never re-encoded, so that the path that reaches the file system is
// the one the system named. Only a message that shows a path converts it.

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

class String {
 public:
  String() = default;
  // Takes the bytes as they are (code page 950).
  String(const char* bytes) : bytes_(bytes ? bytes : "") {}  // NOLINT: implicit by design
  String(std::string bytes) : bytes_(std::move(bytes)) {}    // NOLINT
  String(std::string_view bytes) : bytes_(bytes) {}          // NOLINT
  String(const char* bytes, std::size_t n) : bytes_(bytes, n) {}

  const std::string& bytes() const { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::string_view view() const { return bytes_; }
  unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

  String& operator+=(const String& other) {
    bytes_ += other.bytes_;
    return *this;
  }
  friend String operator+(String a, const String& b) { return a += b; }
  friend bool operator==(const String& a, const String& b) = default;
  friend auto operator<=>(const String& a, const String& b) = default;

 private:
  std::string bytes_;
};

// Code page 950: true for a byte that begins a double-byte character.
bool IsLeadByte(unsigned char byte);
// Code page 950: true for a byte that may end a double-byte character.
bool IsTrailByte(unsigned char byte);

// Conversions through iconv. A character that cannot be converted becomes "?".
std::string ToUtf8(const String& cp950);
String FromUtf8(std::string_view utf8);
// Strict form of FromUtf8: false when a character has no code page 950 form
// or the input is not valid UTF-8; `out` then holds the lossy conversion.
bool TryFromUtf8(std::string_view utf8, String& out);

// Paths between a String and the system's calls: the bytes pass unchanged
// whatever the locale; only the type changes.
inline std::string ToSystemPath(const String& path) { return path.bytes(); }
inline String FromSystemPath(std::string_view path) { return String(path); }

// True when the user's locale (LC_ALL, LC_CTYPE, LANG) uses code page 950,
// so that a path's bytes may hold its double-byte characters.
bool SystemUsesCp950();

// A path as a message shows it: converted from the locale's encoding to
// code page 950, each character that has no code page 950 form (or bytes
// that are no character at all) shown as "?". Never for the file system.
String PathForMessage(const String& path);

// printf-style formatting over byte strings ("%s" takes a const char*).
String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace core
