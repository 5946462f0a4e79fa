#pragma once
// UTF-8 checks, the conversion between UTF-8 and the UTF-16LE that wide
// string fields hold, and which code page 950 texts come back unchanged
// through UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/String.h"

namespace cdstool {

// Validity of UTF-8 text (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);
// The count of UTF-16 code units of valid UTF-8 text.
std::size_t Utf16Length(std::string_view utf8);
// Valid UTF-8 as UTF-16LE bytes, and back; nothing for UTF-16LE that is not
// valid (an odd length, an unpaired surrogate).
std::string Utf8ToUtf16Le(std::string_view utf8);
std::optional<std::string> Utf16LeToUtf8(std::string_view utf16);

// A code page 950 text (a message, a name) as UTF-8 for the terminal.
std::string Utf8(const core::String& text);

// True when the UTF-8 form of a code page 950 text reads back as the same
// bytes. It does not for a byte that is no character (FF, a lead byte
// without its trail), which UTF-8 shows as "?", nor for a code that shares
// its character with another (F9F9 and A2A4 are both U+2550, which is
// written back as A2A4).
bool Cp950RoundTrips(std::string_view cp950);

// Appends the UTF-8 of a code page 950 text, as core::ToUtf8 converts it
// ("?" for a byte that is no character), and returns Cp950RoundTrips.
bool AppendCp950AsUtf8(std::string_view cp950, std::string& out);

// The first character of a text that does not come back: where it is, its
// bytes, and the bytes that come back in its place ("?" for no character).
struct Cp950Loss {
  std::size_t offset = 0;
  std::string bytes;
  std::string back;
};
std::optional<Cp950Loss> FirstCp950Loss(std::string_view cp950);
// True for a refusal of text that is not UTF-8 (a value or a field name):
// the command that holds the file adds which encoding it looks like.
bool SaysNotUtf8(std::string_view message);

// Bytes as hex digits in pairs, "F9 F9", for messages.
std::string HexBytes(std::string_view bytes);

}  // namespace cdstool
