#pragma once
// Appending CSV values and records as RFC 4180 writes them.

#include <string>
#include <string_view>

namespace cdstool {

// Appends one value. It is quoted when it holds a comma, a quote or a line
// break, or when `quoteEmpty` asks for it: the empty text is written "" so
// that it reads back as the empty text and not as a null.
void AppendCsvValue(std::string& out, std::string_view text, bool quoteEmpty);

// The end of a record: CRLF, as RFC 4180 has it.
inline void AppendCsvRecordEnd(std::string& out) { out += "\r\n"; }

}  // namespace cdstool
