#pragma once
// UTF-8 and UTF-16LE, for wide string fields (the engine holds UTF-16LE,
// the controls code page 950 by way of UTF-8).

#include <cstddef>
#include <string>
#include <string_view>

namespace data {

// Malformed input becomes U+FFFD, never a failure.
std::string Utf16LeToUtf8(std::string_view utf16);
std::string Utf8ToUtf16Le(std::string_view utf8);
// Cuts to at most `units` code units, never between the halves of a pair.
void TruncateUtf16Le(std::string& utf16, std::size_t units);

}  // namespace data
