/*
 * Checks UTF-8, converts it to and from UTF-16LE, and tells which code page 950 texts survive a
 * trip through UTF-8. The code page 950 part rests on one table, filled on first use by running
 * each code through the core conversions both ways. EachCp950Unit cuts a text into characters and
 * looks each one up; AppendCp950AsUtf8 uses it to convert a whole text, while ScanCp950 stops it
 * at the first loss for Cp950RoundTrips and FirstCp950Loss.
 */
#include "text/Utf8Text.h"

#include <array>
#include <cstdint>
#include <vector>

namespace cdstool {

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    std::uint32_t code = 0;
    // C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF, so
    // neither is taken as a lead byte; nor is a stray continuation byte.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused here, before the loop reads its
    // continuation bytes.
    if (i + length > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The lead byte alone does not settle these cases, so the decoded number does: E0 80 80
    // decodes to 0 and is overlong, ED A0 80 to the surrogate D800, and F4 90 80 80 to 110000,
    // past the last code point.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;  // a lead byte or ASCII
    // The lead byte of a four-byte form is counted on both lines, so F0 9F 98 80 (U+1F600) gives 2
    // and its three continuation bytes add nothing.
    if (byte >= 0xF0) ++units;           // four-byte forms need a surrogate pair
  }
  return units;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::string out;
  // Twice the size is the most that can be needed: an ASCII byte becomes two bytes, and longer
  // forms grow no further than their own length.
  out.reserve(utf8.size() * 2);
  const auto unit = [&out](std::uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The length comes from the lead byte alone and the continuation bytes are read without a
    // bounds check, so the input must already be valid UTF-8.
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The shift leaves the payload bits of the lead byte: 1F for two bytes, 0F for three, 07 for
    // four.
    std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += length;
    if (code >= 0x10000) {
      // U+1F600 leaves F600 here; its upper ten bits give D83D and its lower ten DE00, stored as
      // 3D D8 00 DE.
      code -= 0x10000;
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out;
}

std::optional<std::string> Utf16LeToUtf8(std::string_view utf16) {
  if (utf16.size() % 2 != 0) return std::nullopt;
  std::string out;
  const auto unitAt = [&utf16](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(utf16[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(utf16[i + 1])) << 8;
  };
  for (std::size_t i = 0; i < utf16.size(); i += 2) {
    std::uint32_t code = unitAt(i);
    // A low surrogate is valid only straight after a high one, and the branch below consumes it
    // there; one met here is unpaired.
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 4 > utf16.size()) return std::nullopt;
      const std::uint32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      // Steps over the low surrogate; the loop's own increment covers the high one.
      i += 2;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

std::string Utf8(const core::String& text) { return core::ToUtf8(text); }

namespace {

// Every character of code page 950, each double-byte code (lead << 8 |
// trail) and each single byte: its UTF-8 ("?" for none) and whether that
// reads back as the same bytes. Found once through the conversions of
// core::ToUtf8 and core::FromUtf8, so the answers are theirs by
// construction; converting by table is several times faster than iconv.
class Cp950Table {
 public:
  // The bytes in utf8 have no terminating zero, so a reader must go by `size`.
  struct Unit {
    char utf8[3];
    unsigned char size : 7;  // bytes of utf8 (a character of the BMP)
    unsigned char kept : 1;  // reads back as the same code
  };

  // The static local is built by the first caller, and the language makes other threads wait until
  // it is complete. After that the table is only read.
  static const Cp950Table& Get() {
    static const Cp950Table table;
    return table;
  }
  const Unit& Pair(unsigned char lead, unsigned char trail) const {
    return pairs_[lead << 8 | trail];
  }
  const Unit& Byte(unsigned char byte) const { return bytes_[byte]; }

 private:
  // Fills pairs_ one lead byte at a time, then bytes_ with all 256 single bytes. Codes whose trail
  // byte is not valid keep their zeroed entry with size 0, so Pair is meant only for a trail byte
  // that IsTrailByte accepts.
  Cp950Table() {
    std::vector<std::string> units;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      units.clear();
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (!core::IsTrailByte(static_cast<unsigned char>(trail))) continue;
        units.push_back({static_cast<char>(lead), static_cast<char>(trail)});
      }
      const std::vector<Unit> found = Convert(units);
      for (std::size_t i = 0; i < units.size(); ++i) {
        pairs_[lead << 8 | static_cast<unsigned char>(units[i][1])] = found[i];
      }
    }
    units.clear();
    for (unsigned byte = 0; byte <= 0xFF; ++byte) units.emplace_back(1, static_cast<char>(byte));
    const std::vector<Unit> found = Convert(units);
    for (std::size_t i = 0; i < units.size(); ++i) bytes_[i] = found[i];
  }

  // Converts the units joined by line feeds (which pass both ways as they
  // are, and so part the results), one conversion each way for a row.
  static std::vector<Unit> Convert(const std::vector<std::string>& units) {
    std::string joined;
    // The line feed's own unit is sent as a carriage return, because a second line feed would look
    // like a separator and shift the results after it by one. Its real entry is set in the loop
    // below.
    for (const std::string& unit : units)
      joined += (unit == "\n" ? std::string("\r") : unit) + '\n';
    const std::string utf8 = core::ToUtf8(core::String(joined));
    core::String back;
    core::TryFromUtf8(utf8, back);
    // What a unit keeps if the loop gives it no result: "?", not kept. That happens when the
    // separators run out early or the text is longer than the three bytes a Unit holds.
    std::vector<Unit> found(units.size(), Unit{{'?'}, 1, 0});
    std::size_t start = 0;
    std::size_t backStart = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
      const std::size_t end = utf8.find('\n', start);
      const std::size_t backEnd = back.view().find('\n', backStart);
      if (end == std::string::npos || backEnd == std::string_view::npos) break;
      const std::string_view text = std::string_view(utf8).substr(start, end - start);
      if (units[i] == "\n") {
        found[i] = Unit{{'\n'}, 1, 1};
      } else if (text.size() <= 3) {
        Unit& unit = found[i];
        unit.size = static_cast<unsigned char>(text.size());
        for (std::size_t k = 0; k < text.size(); ++k) unit.utf8[k] = text[k];
        // Compares bytes, not characters: a code that comes back as another code for the same
        // character is not kept.
        unit.kept = back.view().substr(backStart, backEnd - backStart) == units[i];
      }
      start = end + 1;
      backStart = backEnd + 1;
    }
    return found;
  }

  std::array<Unit, 1 << 16> pairs_{};
  std::array<Unit, 256> bytes_{};
};

// Walks the characters of a code page 950 text as the conversion parts
// them: a lead byte and a trail byte, or one byte. Calls `unit(offset,
// size, found)` for each until it returns false; returns whether it never
// did.
template <typename Each>
bool EachCp950Unit(std::string_view text, Each unit) {
  const Cp950Table& table = Cp950Table::Get();
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A lead byte at the end of the text, or before a byte that cannot be a trail, counts as a
    // single byte, and the next byte is then judged on its own.
    const bool pair = byte >= 0x80 && core::IsLeadByte(byte) && i + 1 < text.size() &&
                      core::IsTrailByte(static_cast<unsigned char>(text[i + 1]));
    const std::size_t size = pair ? 2 : 1;
    if (!unit(
            i, size,
            pair ? table.Pair(byte, static_cast<unsigned char>(text[i + 1])) : table.Byte(byte))) {
      return false;
    }
    i += size;
  }
  return true;
}

// Calls `lost(offset, size)` for the first character that does not come
// back and returns false; true when every one does.
template <typename Lost>
bool ScanCp950(std::string_view text, Lost lost) {
  return EachCp950Unit(text,
                       [&](std::size_t offset, std::size_t size, const Cp950Table::Unit& unit) {
                         if (unit.kept) return true;
                         lost(offset, size);
                         return false;
                       });
}

}  // namespace

bool AppendCp950AsUtf8(std::string_view cp950, std::string& out) {
  // The walk goes on after a loss, so `out` gets the whole text whatever the result says.
  bool kept = true;
  EachCp950Unit(cp950, [&](std::size_t offset, std::size_t, const Cp950Table::Unit& unit) {
    if (static_cast<unsigned char>(cp950[offset]) < 0x80) {
      out += cp950[offset];  // ASCII, the common case
    } else {
      out.append(unit.utf8, unit.size);
      kept = kept && unit.kept;
    }
    return true;
  });
  return kept;
}

bool Cp950RoundTrips(std::string_view cp950) {
  unsigned char any = 0;
  // The OR of all bytes stays below 80 only if no byte has its top bit set. Empty text gives 0 and
  // is true.
  for (const char c : cp950) any |= static_cast<unsigned char>(c);
  if (any < 0x80) return true;  // ASCII, without building the table
  return ScanCp950(cp950, [](std::size_t, std::size_t) {});
}

std::optional<Cp950Loss> FirstCp950Loss(std::string_view cp950) {
  std::optional<Cp950Loss> loss;
  ScanCp950(cp950, [&](std::size_t offset, std::size_t size) {
    loss.emplace();
    loss->offset = offset;
    loss->bytes = std::string(cp950.substr(offset, size));
    // The table records that a character is lost but not what returns in its place, so these few
    // bytes are converted again. The callback runs at most once, since ScanCp950 stops there.
    core::String back;
    core::TryFromUtf8(core::ToUtf8(core::String(loss->bytes)), back);
    loss->back = back.bytes();
  });
  return loss;
}

bool SaysNotUtf8(std::string_view message) {
  // Recognized by wording alone, so a refusal phrased differently is not noticed.
  return message.find("is not valid UTF-8") != std::string_view::npos;
}

std::string HexBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

}  // namespace cdstool
