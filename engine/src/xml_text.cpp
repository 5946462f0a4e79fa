/*
 * Converts between the XML form's text and raw bytes, UTF-16LE strings and numbers. The append
 * functions add to what *out already holds, while the decoders clear their output before
 * converting and may leave part of a result in it when they return false. Numbers go through
 * std::to_chars and std::from_chars, which ignore the locale, so the decimal point is the same
 * everywhere.
 */
#include "xml_text.h"

#include <charconv>
#include <cmath>

namespace engine::xml {

bool IsPlainBytes(std::string_view bytes) {
  // Unsigned, so that bytes from 0x80 up compare as large values, not negative ones. An empty text
  // counts as plain.
  for (unsigned char c : bytes) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

void AppendEscaped(std::string* out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '"':
        *out += "&quot;";
        break;
      case '\'':
        *out += "&apos;";
        break;
      default:
        *out += c;
    }
  }
}

void AppendHex(std::string* out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    *out += kDigits[c >> 4];
    *out += kDigits[c & 15];
  }
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one code point in one to four bytes: the lead byte holds the top bits and each further
// byte six more. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Low byte first: 0x20AC is stored as AC 20.
void AppendUnit(std::string* out, uint32_t unit) {
  *out += static_cast<char>(unit & 0xFF);
  *out += static_cast<char>(unit >> 8);
}
}  // namespace

bool DecodeHex(std::string_view hex, std::string* bytes) {
  // Two digits make a byte, so an odd count cannot be whole; "4a" gives 4 * 16 + 10 = 74.
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  bytes->reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]);
    int lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *bytes += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

bool WideToUtf8(std::string_view utf16le, std::string* utf8) {
  if (utf16le.size() % 2 != 0) return false;
  utf8->clear();
  const auto* p = reinterpret_cast<const unsigned char*>(utf16le.data());
  const size_t units = utf16le.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = p[2 * i] | (uint32_t{p[2 * i + 1]} << 8);
    // A high surrogate in the last place skips this branch and is refused by the range test below,
    // as is a low one without its partner.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      uint32_t low = p[2 * i + 2] | (uint32_t{p[2 * i + 3]} << 8);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      AppendUtf8(utf8, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      ++i;
      continue;
    }
    // Control characters are refused, tab and line breaks included, as are the two code points at
    // the end that XML does not allow.
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE ||
        u == 0xFFFF) {
      return false;
    }
    AppendUtf8(utf8, u);
  }
  return true;
}

bool Utf8ToWide(std::string_view utf8, std::string* utf16le) {
  utf16le->clear();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t cp;
    size_t extra;
    if (p[i] < 0x80) {
      cp = p[i];
      extra = 0;
    } else if ((p[i] & 0xE0) == 0xC0) {
      cp = p[i] & 0x1F;
      extra = 1;
    } else if ((p[i] & 0xF0) == 0xE0) {
      cp = p[i] & 0x0F;
      extra = 2;
    } else if ((p[i] & 0xF8) == 0xF0) {
      cp = p[i] & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // The sequence needs extra + 1 bytes: with two left and extra 2 it is cut short. i is below
    // the size, so the subtraction cannot wrap.
    if (utf8.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      if (cp > 0x10FFFF) return false;
      cp -= 0x10000;
      // The reverse of the pairing above: U+1F600 leaves 0xF600, whose upper bits give D83D and
      // lower ten DE00.
      AppendUnit(utf16le, 0xD800 + (cp >> 10));
      AppendUnit(utf16le, 0xDC00 + (cp & 0x3FF));
    } else {
      AppendUnit(utf16le, cp);
    }
  }
  return true;
}

void AppendInt(std::string* out, int64_t v) {
  char text[24];
  // The longest int64_t takes 20 characters. No terminator is written, so r.ptr marks the end.
  auto r = std::to_chars(text, text + sizeof text, v);
  out->append(text, r.ptr);
}

void AppendDouble(std::string* out, double v) {
  // Written by hand so that the sign of a NaN does not show.
  if (std::isnan(v)) {
    *out += "nan";
    return;
  }
  char text[32];
  // Without a precision this is the shortest text that reads back as the same double.
  auto r = std::to_chars(text, text + sizeof text, v);
  out->append(text, r.ptr);
}

bool ParseInt(std::string_view text, int64_t* v) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), *v);
  // The whole text must be the number: "12x", " 12", "+12" and values beyond int64_t all fail.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

bool ParseDouble(std::string_view text, double* v) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), *v);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

}  // namespace engine::xml
