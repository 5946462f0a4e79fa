#pragma once
// UTF-8 checks and the conversion between UTF-8 and the UTF-16LE that wide
// string fields hold.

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

}  // namespace cdstool
