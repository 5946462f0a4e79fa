/*
 * Converts between UTF-8 and little-endian UTF-16 held in byte strings, and shortens such UTF-16
 * to a number of units. Both conversions decode one code point at a time and write it in the other
 * form. Malformed input never fails: the bad part becomes the replacement character and decoding
 * goes on.
 */
#include "UnicodeText.h"

#include <cstdint>

namespace data {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The first byte tells the length and each further byte carries 6 bits: 0x20AC takes the third
// branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUnit(std::string& out, std::uint16_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

std::uint16_t UnitAt(std::string_view s, std::size_t i) {
  // The casts to unsigned char stop bytes of 0x80 and above from being sign-extended into the
  // other half. The caller must make sure that i + 1 is in range.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) |
                                    (static_cast<unsigned char>(s[i + 1]) << 8));
}

}  // namespace

std::string Utf16LeToUtf8(std::string_view utf16) {
  std::string out;
  // An odd byte at the end is half a unit and is dropped.
  const std::size_t units = utf16.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint16_t unit = UnitAt(utf16, i * 2);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const std::uint16_t low = UnitAt(utf16, (i + 1) * 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half of the pair gives 10 bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200, which
        // is 0x1F600. The extra ++i skips the low half.
        AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate that gets here has no partner and is replaced.
    AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : char32_t(unit));
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The top bits of the first byte give the length. 0 marks a byte that cannot start a
    // character, such as a continuation byte.
    std::size_t length = b < 0x80         ? 1
                         : (b >> 5) == 6  ? 2
                         : (b >> 4) == 14 ? 3
                         : (b >> 3) == 30 ? 4
                                          : 0;
    char32_t c = kReplacement;
    if (length == 0 || i + length > utf8.size()) {
      length = 1;
    } else {
      // The mask removes the length bits, leaving 5, 4 or 3 bits for lengths 2, 3 and 4.
      c = length == 1 ? b : b & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(utf8[i + k]);
        if ((next >> 6) != 2) {
          c = kReplacement;
          // Only the bytes before the bad one are consumed, so that byte is read again as the
          // start of the next character.
          length = k;
          break;
        }
        c = (c << 6) | (next & 0x3F);
      }
      // Surrogates and values above 0x10FFFF are not characters, so they must not reach the UTF-16
      // output.
      if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = kReplacement;
    }
    i += length;
    if (c >= 0x10000) {
      AppendUnit(out, static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      AppendUnit(out, static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      AppendUnit(out, static_cast<std::uint16_t>(c));
    }
  }
  return out;
}

void TruncateUtf16Le(std::string& utf16, std::size_t units) {
  if (utf16.size() / 2 <= units) return;
  std::size_t keep = units;
  if (keep > 0) {
    const std::uint16_t last = UnitAt(utf16, (keep - 1) * 2);
    if (last >= 0xD800 && last < 0xDC00) --keep;  // do not split a pair
  }
  // Units are two bytes each. With a limit of 3 and a pair in units 2 and 3, keep drops to 2 and 4
  // bytes remain.
  utf16.resize(keep * 2);
}

}  // namespace data
