#pragma once
// How values are spelled in the XML form: numbers, byte strings (text when
// every byte is printable ASCII, hexadecimal otherwise), wide strings (UTF-8
// text when every code unit is a printable character, hexadecimal of the
// UTF-16LE bytes otherwise).

#include <string>
#include <string_view>

#include "cdsengine.h"

namespace engine::xml {

bool IsPlainBytes(std::string_view bytes);
void AppendEscaped(std::string* out, std::string_view text);
void AppendHex(std::string* out, std::string_view bytes);
bool DecodeHex(std::string_view hex, std::string* bytes);

// UTF-16LE bytes to UTF-8, when every unit is printable and surrogates pair.
bool WideToUtf8(std::string_view utf16le, std::string* utf8);
// UTF-8 (as expat delivers it) to UTF-16LE bytes.
bool Utf8ToWide(std::string_view utf8, std::string* utf16le);

void AppendInt(std::string* out, int64_t v);
void AppendDouble(std::string* out, double v);
bool ParseInt(std::string_view text, int64_t* v);
bool ParseDouble(std::string_view text, double* v);

}  // namespace engine::xml
