/*
 * Turns one CSV value into the typed cell a column stores, and a stored cell back into text.
 * ParseCell settles nulls and empty texts first, then sends the text to a parser chosen by the
 * column's type; FormatCell switches on the same types and reads the member that parser filled.
 * Input that does not fit ends in a ValueError whose message quotes the value but names no line or
 * field, so the caller has to add the place. The UTF-8 and UTF-16 helpers at the end depend on an
 * order: text must pass IsValidUtf8 before it is measured or converted.
 */
#include "CellValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "CalendarText.h"

namespace cdstool {

namespace {

using data::TFieldType;

// Both ends belong to the range.
struct IntegerRange {
  std::int64_t min;
  std::int64_t max;
};

// An empty result tells ParseCell that the type does not take a plain whole number. Dates and
// times are also stored as integers but have no range here, since their text needs its own parser.
std::optional<IntegerRange> RangeOf(TFieldType type) {
  switch (type) {
    case TFieldType::ftSmallint:
      return IntegerRange{-32768, 32767};
    case TFieldType::ftWord:
      return IntegerRange{0, 65535};
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
      return IntegerRange{std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::max()};
    case TFieldType::ftLargeint:
      return IntegerRange{std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max()};
    default:
      return std::nullopt;
  }
}

// Prepares a value for an error message: at most 40 bytes of it, with "..." inside the quotes when
// more follows.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  if (!IsValidUtf8(shown)) shown = "(not UTF-8)";  // never echo broken bytes
  return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

// The whole text must be one number: from_chars skips no spaces and takes no plus sign, and the
// end pointer catches trailing characters, so "12a" is not a whole number. Parsing goes through 64
// bits for every type and is then narrowed by `range`: 70000 parses but is refused for ftWord,
// whose limit is 65535.
std::int64_t ParseInteger(std::string_view text, const IntegerRange& range,
                          const std::string& typeName) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc() && end == text.data() + text.size() && value >= range.min &&
      value <= range.max) {
    return value;
  }
  // Two cases share this message: a number too big for 64 bits, and one that parsed completely but
  // lies outside the column's range.
  if (ec == std::errc::result_out_of_range ||
      (ec == std::errc() && end == text.data() + text.size())) {
    throw ValueError(Quoted(text) + " is out of range for " + typeName + " (" +
                     std::to_string(range.min) + " to " + std::to_string(range.max) + ")");
  }
  throw ValueError(Quoted(text) + " is not a whole number");
}

// from_chars ignores the locale, so the decimal separator is a point on every machine. It also
// reads "inf" and "nan", the forms FormatDouble writes. A number such as 1e999 gets the range
// message instead of "not a number".
double ParseDouble(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    throw ValueError(Quoted(text) + " is out of range for a float");
  }
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw ValueError(Quoted(text) + " is not a number");
  }
  return value;
}

// Checks everything before it writes to `out`. The column's size has two units: UTF-16 units for
// ftWideString, bytes of code page 950 for ftString, where a Chinese character takes two, so a
// size of 10 holds five of them. ftMemo has no length limit here.
void ParseText(const ColumnSpec& column, std::string_view text, bool lossy, CellValue& out) {
  if (!IsValidUtf8(text)) throw ValueError("the text is not valid UTF-8");
  if (column.type == TFieldType::ftWideString) {
    // A character outside the basic plane counts as two units, so the limit matches what is stored
    // and not the number of characters.
    const std::size_t units = Utf16Length(text);
    if (units > static_cast<std::size_t>(column.size)) {
      throw ValueError("the text is " + std::to_string(units) + " UTF-16 units, longer than " +
                       ColumnTypeName(column.type, column.size));
    }
    out.kind = CellValue::kBytes;
    out.bytes = Utf8ToUtf16Le(text);
    return;
  }
  core::String converted;
  // The conversion runs in either mode; `lossy` only decides whether a character without a code
  // page 950 form is an error. The length test after it therefore sees the bytes that would be
  // stored.
  if (!core::TryFromUtf8(text, converted) && !lossy) {
    throw ValueError("the text " + Quoted(text) +
                     " has a character that code page 950 cannot hold (--lossy stores \"?\")");
  }
  if (column.type == TFieldType::ftString &&
      converted.size() > static_cast<std::size_t>(column.size)) {
    throw ValueError("the text is " + std::to_string(converted.size()) +
                     " bytes in code page 950, longer than " +
                     ColumnTypeName(column.type, column.size));
  }
  out.kind = CellValue::kBytes;
  out.bytes = converted.bytes();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make one byte, high half first: "0aFF" gives the bytes 10 and 255. The even length
// checked up front is what allows text[i + 1] to be read in the loop.
void ParseHex(std::string_view text, CellValue& out) {
  if (text.size() % 2 != 0) throw ValueError("a blob needs an even count of hex digits");
  out.kind = CellValue::kBytes;
  out.bytes.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) throw ValueError(Quoted(text) + " is not hex digits");
    out.bytes.push_back(static_cast<char>(high * 16 + low));
  }
}

// Turns the empty optional of the calendar parsers into a ValueError; `form` completes the
// sentence "... is not a ...".
template <typename T>
T Required(std::optional<T> value, std::string_view text, const char* form) {
  if (!value) throw ValueError(Quoted(text) + " is not a " + form);
  return *value;
}

}  // namespace

// Types for which a quoted "" is a value of length zero, distinct from a null.
bool HasEmptyText(TFieldType type) {
  return type == TFieldType::ftString || type == TFieldType::ftWideString ||
         type == TFieldType::ftMemo || type == TFieldType::ftBlob;
}

// An unquoted empty value is a null for every column type, while a quoted one is the empty text,
// so `quoted` must come unchanged from the CSV reader. Only `kind` and the member belonging to it
// are set; the other members keep what an earlier value left there. After an exception `out` may
// be half changed and must not be used.
void ParseCell(const ColumnSpec& column, std::string_view text, bool quoted, bool lossy,
               CellValue& out) {
  if (text.empty() && !quoted) {
    out.kind = CellValue::kNull;
    return;
  }
  const TFieldType type = column.type;
  if (text.empty() && !HasEmptyText(type)) {
    throw ValueError("\"\" is the empty text, which " + ColumnTypeName(type, column.size) +
                     " cannot hold (leave the value out, unquoted, for a null)");
  }
  // Handles all whole-number types at once, so the switch below has no cases for them.
  if (const std::optional<IntegerRange> range = RangeOf(type)) {
    out.kind = CellValue::kInteger;
    out.integer = ParseInteger(text, *range, ColumnTypeName(type, column.size));
    return;
  }
  switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftMemo:
      ParseText(column, text, lossy, out);
      return;
    case TFieldType::ftBlob:
      ParseHex(text, out);
      return;
    case TFieldType::ftBoolean:
      out.kind = CellValue::kBoolean;
      if (SameFieldName(text, "true")) {
        out.boolean = true;
      } else if (SameFieldName(text, "false")) {
        out.boolean = false;
      } else {
        throw ValueError(Quoted(text) + " is not true or false");
      }
      return;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      out.kind = CellValue::kFloat;
      out.real = ParseDouble(text);
      return;
    case TFieldType::ftDate:
      out.kind = CellValue::kInteger;
      out.integer = Required(ParseDate(text), text, "date of the form 2024-01-31");
      return;
    case TFieldType::ftTime:
      out.kind = CellValue::kInteger;
      out.integer = Required(ParseTime(text), text, "time of the form 13:45:00.250");
      return;
    case TFieldType::ftDateTime:
      out.kind = CellValue::kFloat;
      out.real =
          Required(ParseDateTime(text), text, "date-time of the form 2024-01-31T13:45:00.250");
      return;
    default:
      throw ValueError("the field's type cannot be imported");
  }
}

// `value.kind` is not looked at: the column's type alone picks the member to read, so the caller
// must deal with nulls first and pass a cell that belongs to this column. The blob, float, date
// and time forms are ones ParseCell reads back.
void FormatCell(const ColumnSpec& column, const CellValue& value, std::string& out) {
  out.clear();
  switch (column.type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
      out = core::ToUtf8(core::String(value.bytes));
      return;
    case TFieldType::ftWideString: {
      std::optional<std::string> text = Utf16LeToUtf8(value.bytes);
      if (!text) throw ValueError("the wide string is not valid UTF-16");
      out = std::move(*text);
      return;
    }
    case TFieldType::ftBlob: {
      static constexpr char kHex[] = "0123456789abcdef";
      for (const char c : value.bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
      }
      return;
    }
    case TFieldType::ftBoolean:
      out = value.boolean ? "true" : "false";
      return;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      out = FormatDouble(value.real);
      return;
    case TFieldType::ftDate:
    case TFieldType::ftTime: {
      const bool date = column.type == TFieldType::ftDate;
      const std::optional<std::string> text =
          date ? FormatDate(value.integer) : FormatTime(value.integer);
      if (!text) {
        throw ValueError(std::string(date ? "day number " : "time of ") +
                         std::to_string(value.integer) + " has no text form");
      }
      out = *text;
      return;
    }
    case TFieldType::ftDateTime: {
      const std::optional<std::string> text = FormatDateTime(value.real);
      if (!text) throw ValueError("date-time " + FormatDouble(value.real) + " has no text form");
      out = *text;
      return;
    }
    // The whole-number types end up here.
    default:
      out = std::to_string(value.integer);
      return;
  }
}

// Accepts strict UTF-8 only, because the converters below index by the lead byte without checking
// bounds.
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
    // C0 and C1 are left out since they could only start overlong forms of ASCII, and F5 upward
    // since they lie beyond U+10FFFF.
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
    // Longer forms need the decoded value to show a fault: E0 80 AF decodes to 0x2F, which fits
    // one byte, and ED A0 80 decodes to the surrogate D800.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Gives the length Utf8ToUtf16Le will produce, in units, without converting. A four-byte character
// counts once for being a lead byte and once more for its second surrogate.
std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;  // a lead byte or ASCII
    if (byte >= 0xF0) ++units;           // four-byte forms need a surrogate pair
  }
  return units;
}

// Needs valid UTF-8: continuation bytes are read unchecked. Two output bytes per input byte is the
// most it can need, reached with pure ASCII.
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
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F and 0x07 for lengths 2, 3 and
    // 4.
    std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += length;
    // U+1F600 becomes 0xF600 after the subtraction; its top ten bits give D83D and its low ten
    // DE00.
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

// Returns nothing for an odd byte count or an unpaired surrogate, so its output is always valid
// UTF-8.
std::optional<std::string> Utf16LeToUtf8(std::string_view utf16) {
  if (utf16.size() % 2 != 0) return std::nullopt;
  std::string out;
  const auto unitAt = [&utf16](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(utf16[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(utf16[i + 1])) << 8;
  };
  for (std::size_t i = 0; i < utf16.size(); i += 2) {
    std::uint32_t code = unitAt(i);
    // A low surrogate is consumed together with its high one below, so meeting one here means it
    // stands alone.
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 4 > utf16.size()) return std::nullopt;
      const std::uint32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      // Skips the low surrogate; the loop's own step skips the high one.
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

std::string FormatDouble(double value) {
  if (std::isnan(value)) return "nan";
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

}  // namespace cdstool
