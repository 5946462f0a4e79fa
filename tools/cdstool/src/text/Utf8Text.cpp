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
    if (i + length > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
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
    if (byte >= 0xF0) ++units;           // four-byte forms need a surrogate pair
  }
  return units;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  const auto unit = [&out](std::uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += length;
    if (code >= 0x10000) {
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
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 4 > utf16.size()) return std::nullopt;
      const std::uint32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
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

// Which characters of code page 950 come back through UTF-8: every
// double-byte code (lead << 8 | trail) and every single byte. Found once
// through the same conversions export and import use, so the answer is
// theirs by construction.
class Cp950Table {
 public:
  static const Cp950Table& Get() {
    static const Cp950Table table;
    return table;
  }
  bool PairRoundTrips(unsigned char lead, unsigned char trail) const {
    return pairs_[lead << 8 | trail];
  }
  bool ByteRoundTrips(unsigned char byte) const { return bytes_[byte]; }

 private:
  Cp950Table() {
    std::vector<std::string> units;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      units.clear();
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (!core::IsTrailByte(static_cast<unsigned char>(trail))) continue;
        units.push_back({static_cast<char>(lead), static_cast<char>(trail)});
      }
      const std::vector<bool> kept = RoundTrips(units);
      for (std::size_t i = 0; i < units.size(); ++i) {
        pairs_[static_cast<unsigned char>(units[i][0]) << 8 |
               static_cast<unsigned char>(units[i][1])] = kept[i];
      }
    }
    units.clear();
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) units.emplace_back(1, static_cast<char>(byte));
    const std::vector<bool> kept = RoundTrips(units);
    for (unsigned byte = 0; byte < 0x80; ++byte) bytes_[byte] = true;
    for (std::size_t i = 0; i < units.size(); ++i) bytes_[0x80 + i] = kept[i];
  }

  // Converts the units joined by line feeds (which pass both ways as they
  // are), so a row of codes takes one conversion each way.
  static std::vector<bool> RoundTrips(const std::vector<std::string>& units) {
    std::string joined;
    for (const std::string& unit : units) joined += unit + '\n';
    const std::string utf8 = core::ToUtf8(core::String(joined));
    core::String back;
    core::TryFromUtf8(utf8, back);
    std::vector<bool> kept(units.size(), false);
    std::size_t start = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
      const std::size_t end = back.view().find('\n', start);
      if (end == std::string_view::npos) break;
      kept[i] = back.view().substr(start, end - start) == units[i];
      start = end + 1;
    }
    return kept;
  }

  std::array<bool, 1 << 16> pairs_{};
  std::array<bool, 256> bytes_{};
};

// Calls `lost(offset, size)` for the first character that does not come
// back and returns false; true when every one does.
template <typename Lost>
bool ScanCp950(std::string_view text, Lost lost) {
  const Cp950Table& table = Cp950Table::Get();
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const bool pair = core::IsLeadByte(byte) && i + 1 < text.size() &&
                      core::IsTrailByte(static_cast<unsigned char>(text[i + 1]));
    const bool kept = pair ? table.PairRoundTrips(byte, static_cast<unsigned char>(text[i + 1]))
                           : table.ByteRoundTrips(byte);
    if (!kept) {
      lost(i, pair ? 2 : 1);
      return false;
    }
    i += pair ? 2 : 1;
  }
  return true;
}

}  // namespace

bool Cp950RoundTrips(std::string_view cp950) {
  return ScanCp950(cp950, [](std::size_t, std::size_t) {});
}

std::optional<Cp950Loss> FirstCp950Loss(std::string_view cp950) {
  std::optional<Cp950Loss> loss;
  ScanCp950(cp950, [&](std::size_t offset, std::size_t size) {
    loss.emplace();
    loss->offset = offset;
    loss->bytes = std::string(cp950.substr(offset, size));
    core::String back;
    core::TryFromUtf8(core::ToUtf8(core::String(loss->bytes)), back);
    loss->back = back.bytes();
  });
  return loss;
}

std::string NotUtf8Hint(std::string_view bytes) {
  // Big5 text pairs high bytes (most Chinese characters have both bytes
  // above 0xA0); Latin-1 has them alone between ASCII letters.
  bool highPair = false;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    highPair = highPair || (static_cast<unsigned char>(bytes[i]) >= 0xA1 &&
                            static_cast<unsigned char>(bytes[i + 1]) >= 0xA1);
  }
  if (highPair && Cp950RoundTrips(bytes)) return " (it looks like Big5: try --encoding big5)";
  return " (it looks like Latin-1: try --encoding latin1, or windows-1252)";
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
