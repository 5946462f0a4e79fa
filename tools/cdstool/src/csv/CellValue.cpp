/*
 * Converts between CSV text and typed cell values, in both directions, under the rules of a
 * column's type. ParseCell settles nulls and empty text first, then tries the integer types, the
 * calendar types and the rest in turn, and throws ValueError for text the column cannot hold. Its
 * result tells whether a lossy conversion altered the value. FormatCell goes the other way, using
 * the column's textForm where one is set. Code page 950 text, UTF-16 text and decoded blobs all
 * travel in the bytes member of CellValue.
 */
#include "csv/CellValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "text/IsoDateText.h"

namespace cdstool {

namespace {

using data::TFieldType;

// Both ends belong to the range.
struct IntegerRange {
  std::int64_t min;
  std::int64_t max;
};

// Doubles as the test for an integer type: ParseCell takes the integer path exactly when a range
// comes back.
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

std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  // The limit counts bytes. With characters of three bytes each, byte 40 lies inside the
  // fourteenth character, so the cut moves back to 39 and thirteen whole characters are shown.
  std::size_t shownSize = std::min(kShown, text.size());
  // Cut before a character, not inside one.
  while (shownSize > 0 && shownSize < text.size() && (text[shownSize] & 0xC0) == 0x80) {
    --shownSize;
  }
  std::string shown(text.substr(0, shownSize));
  if (!IsValidUtf8(shown)) shown = "(not UTF-8)";  // never echo broken bytes
  return "\"" + shown + (text.size() > shownSize ? "...\"" : "\"");
}

// The whole text must be one number: from_chars takes no leading space or plus sign, and anything
// left over, as in 12.0, is refused.
std::int64_t ParseInteger(std::string_view text, const IntegerRange& range,
                          const std::string& typeName) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc() && end == text.data() + text.size() && value >= range.min &&
      value <= range.max) {
    return value;
  }
  // Two cases share this message: a number too large even for 64 bits, and one that reads well but
  // misses the column's range, such as 70000 for ftSmallint.
  if (ec == std::errc::result_out_of_range ||
      (ec == std::errc() && end == text.data() + text.size())) {
    throw ValueError(Quoted(text) + " is out of range for " + typeName + " (" +
                     std::to_string(range.min) + " to " + std::to_string(range.max) + ")");
  }
  throw ValueError(Quoted(text) + " is not a whole number");
}

// from_chars ignores the locale, so the decimal sign is always a point. It also reads exponents,
// inf and nan; the last matches what FormatCell writes.
double ParseDouble(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    throw ValueError(Quoted(text) + " is out of range for a float");
  }
  // The end is compared too, as from_chars stops without an error at the first character it cannot
  // use: 1.5kg would otherwise pass as 1.5.
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw ValueError(Quoted(text) + " is not a number");
  }
  return value;
}

bool IsAscii(std::string_view text) {
  // Collects the bits of all bytes, and the top bit survives if any byte has it. An empty text
  // counts as ASCII.
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// Stores the text in the column's encoding and returns true only when a character was replaced
// under lossy. The size limit depends on the type: UTF-16 units for ftWideString, code page 950
// bytes for ftString, and none here for ftMemo.
bool ParseText(const CsvColumn& column, std::string_view text, bool lossy, CellValue& out) {
  out.kind = CellValue::kBytes;
  // ASCII is the same bytes in UTF-8 and in code page 950.
  const bool ascii = IsAscii(text);
  if (!ascii && !IsValidUtf8(text)) {
    throw ValueError("the text is not valid UTF-8");
  }
  if (column.type == TFieldType::ftWideString) {
    // An ASCII text has one unit for each byte, so the count needs no decoding.
    const std::size_t units = ascii ? text.size() : Utf16Length(text);
    if (units > static_cast<std::size_t>(column.size)) {
      throw ValueError("the text is " + std::to_string(units) + " UTF-16 units, longer than " +
                       ColumnTypeName(column.type, column.size));
    }
    out.bytes = Utf8ToUtf16Le(text);
    return false;
  }
  bool changed = false;
  if (ascii) {
    out.bytes.assign(text);
  } else {
    core::String converted;
    if (!core::TryFromUtf8(text, converted)) {
      if (!lossy) {
        throw ValueError("the text " + Quoted(text) +
                         " has a character that code page 950 cannot hold (--lossy stores \"?\")");
      }
      // The conversion failed, but with lossy its output is still used below, and the caller is
      // told of the change.
      changed = true;
    }
    out.bytes = converted.bytes();
  }
  // Measured after the conversion, since the UTF-8 length differs: two Chinese characters are six
  // bytes in UTF-8 but four in code page 950, and so fit a size of 4.
  if (column.type == TFieldType::ftString &&
      out.bytes.size() > static_cast<std::size_t>(column.size)) {
    throw ValueError("the text is " + std::to_string(out.bytes.size()) +
                     " bytes in code page 950, longer than " +
                     ColumnTypeName(column.type, column.size));
  }
  return changed;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make one byte, the high half first: 4a gives 4 * 16 + 10 = 74. Empty text gives an
// empty blob, and bad digits throw after out has been partly filled.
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

template <typename T>
T Required(std::optional<T> value, std::string_view text, const char* form) {
  if (!value) throw ValueError(Quoted(text) + " is not a " + form);
  return *value;
}

// The spellings a boolean column reads, in any letter case.
bool ParseBoolean(std::string_view text) {
  // Each pair holds the true spelling first and the false one second.
  for (const auto& pair : kBooleanSpellings) {
    if (SameFieldName(text, pair[0])) return true;
    if (SameFieldName(text, pair[1])) return false;
  }
  throw ValueError(Quoted(text) + " is not true or false (nor yes/no, t/f, 1/0)");
}

// A time's text with more than three digits after the second's point cut
// to three; `up` tells whether the cut rounds up. Nothing for any other
// text. `point` is where the point stands for a time of the full form.
std::optional<std::string> CutFraction(std::string_view text, std::size_t point, bool& up) {
  // The size test comes first, as it keeps the index at point within the text. It also demands at
  // least four characters after the point. In 13:45:00.2506 the point stands at 8 and a colon at
  // 5.
  if (text.size() <= point + 4 || text[point] != '.' || text[point - 3] != ':') return {};
  std::size_t end = point + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end - point - 1 <= 3) return {};
  // Only the fourth digit decides: .2506 is cut to .250 and rounds up, while .25049 is cut to .250
  // and stays.
  up = text[point + 4] >= '5';
  // Whatever follows the digits is kept, so the parser that gets the cut text can still refuse it.
  return std::string(text.substr(0, point + 4)) + std::string(text.substr(end));
}

// A time or date-time with more fraction digits than a millisecond: refused,
// or rounded when `lossy`. Nothing when the text is not such a value.
std::optional<bool> ParseFineTime(TFieldType type, std::string_view text, bool lossy,
                                  CellValue& out) {
  const bool time = type == TFieldType::ftTime;
  bool up = false;
  // A time's point follows the eight characters of 13:45:00; a date-time has eleven more in front,
  // the date and its separator.
  const std::optional<std::string> cut = CutFraction(text, time ? 8 : 19, up);
  if (!cut) return std::nullopt;
  const std::optional<std::int64_t> ms = time ? ParseIsoTime(*cut) : std::nullopt;
  const std::optional<double> value = time ? std::nullopt : ParseIsoDateTime(*cut);
  // Just one of the two was tried, depending on the type. When that one is empty, the text is
  // wrong for another reason than its digits, and the caller gives its own message.
  if (!ms && !value) return std::nullopt;
  if (!lossy) {
    throw ValueError(Quoted(text) + " has more than three digits after the second, and " +
                     (time ? "a time" : "a date-time") + " holds milliseconds (--lossy rounds it)");
  }
  if (time) {
    out.kind = CellValue::kInteger;
    out.integer = *ms + (up ? 1 : 0);
    // A time has no next day to carry into: 23:59:59.9996 becomes 86399999 + 1 milliseconds, the
    // length of a full day, and is refused even when lossy.
    if (out.integer == kMsPerDay) throw ValueError(Quoted(text) + " rounds to 24:00:00");
    return true;
  }
  std::int64_t day = static_cast<std::int64_t>(std::floor(*value));
  // Rounding to the nearest millisecond removes the small error a double leaves in the day's
  // fraction; truncating could lose a millisecond. The step for the cut digits is added to the
  // whole number.
  std::int64_t inDay = std::llround((*value - static_cast<double>(day)) * kMsPerDay) + (up ? 1 : 0);
  // Unlike a time, a date-time carries over: 2024-01-31 23:59:59.9996 becomes midnight of
  // 2024-02-01.
  if (inDay >= kMsPerDay) {
    ++day;
    inDay -= kMsPerDay;
  }
  if (day > kLastDay) throw ValueError(Quoted(text) + " rounds past 9999-12-31");
  out.kind = CellValue::kFloat;
  out.real = DateTimeValue(day, inDay);
  return true;
}

// Dates, times and date-times; false for any other type. Sets `rounded`
// when `lossy` rounded the value.
bool ParseCalendar(TFieldType type, std::string_view text, bool lossy, CellValue& out,
                   bool& rounded) {
  // False means the type is not a calendar type and out is untouched. For a calendar type, text
  // that does not parse throws instead.
  switch (type) {
    case TFieldType::ftDate:
      out.kind = CellValue::kInteger;
      out.integer = Required(ParseIsoDate(text), text, "date of the form 2024-01-31");
      return true;
    case TFieldType::ftTime:
      // The plain form is tried first, so ParseFineTime sees only text it refused, and a value
      // that needs no rounding never sets rounded.
      if (const std::optional<std::int64_t> ms = ParseIsoTime(text)) {
        out.kind = CellValue::kInteger;
        out.integer = *ms;
        return true;
      }
      if (const std::optional<bool> fine = ParseFineTime(type, text, lossy, out)) {
        rounded = *fine;
        return true;
      }
      throw ValueError(Quoted(text) + " is not a time of the form 13:45:00.250");
    case TFieldType::ftDateTime:
      if (const std::optional<double> value = ParseIsoDateTime(text)) {
        out.kind = CellValue::kFloat;
        out.real = *value;
        return true;
      }
      if (const std::optional<bool> fine = ParseFineTime(type, text, lossy, out)) {
        rounded = *fine;
        return true;
      }
      throw ValueError(Quoted(text) + " is not a date-time of the form 2024-01-31 13:45:00.250");
    default:
      return false;
  }
}

// Date-times are read from the float member of the view, dates and times from the integer one. A
// value outside what the text form can show throws.
void FormatCalendar(const CsvColumn& column, const data::FieldView& value, std::string& out) {
  const TFieldType type = column.type;
  if (type == TFieldType::ftDateTime) {
    if (!AppendIsoDateTime(value.d, out)) {
      throw ValueError("date-time " + FormatDouble(value.d) + " has no text form");
    }
    // Position 10 is the separator after a ten-character date such as 2024-01-31. This holds only
    // if out was empty at the start, and FormatCell clears it.
    if (column.textForm == "T") out[10] = 'T';
    return;
  }
  const bool date = type == TFieldType::ftDate;
  if (!(date ? AppendIsoDate(value.i, out) : AppendIsoTime(value.i, out))) {
    throw ValueError(std::string(date ? "day number " : "time of ") + std::to_string(value.i) +
                     " has no text form");
  }
}

inline void AppendNumber(auto value, std::string& out) {
  // Enough for any 64-bit integer, at most 20 characters, and for the shortest text that reads
  // back as the same double, at most 24.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  out.append(text, ec == std::errc() ? end - text : 0);
}

void FormatHex(std::string_view bytes, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.resize(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // As a signed char, a byte from 128 up would be negative and give an index outside the digit
    // table.
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out[2 * i] = kHex[byte >> 4];
    out[2 * i + 1] = kHex[byte & 15];
  }
}

}  // namespace

// The types for which a quoted empty cell is a value of length zero; for the others ParseCell
// refuses it.
bool HasEmptyText(TFieldType type) {
  return type == TFieldType::ftString || type == TFieldType::ftWideString ||
         type == TFieldType::ftMemo || type == TFieldType::ftBlob;
}

bool ParseCell(const CsvColumn& column, std::string_view text, bool quoted, bool lossy,
               CellValue& out) {
  // An unquoted empty cell is a null for every type, so this comes before any check of the type.
  // The quotes alone tell it from an empty string.
  if (text.empty() && !quoted) {
    out.kind = CellValue::kNull;
    return false;
  }
  const TFieldType type = column.type;
  if (text.empty() && !HasEmptyText(type)) {
    throw ValueError("\"\" is the empty text, which " + ColumnTypeName(type, column.size) +
                     " cannot hold (leave the value out, unquoted, for a null)");
  }
  if (const std::optional<IntegerRange> range = RangeOf(type)) {
    out.kind = CellValue::kInteger;
    out.integer = ParseInteger(text, *range, ColumnTypeName(type, column.size));
    return false;
  }
  bool rounded = false;
  // The result of the call says that the type was handled; rounded says that the value was
  // altered, and that is what the caller gets.
  if (ParseCalendar(type, text, lossy, out, rounded)) return rounded;
  switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftMemo:
      return ParseText(column, text, lossy, out);
    case TFieldType::ftBlob:
      ParseHex(text, out);
      return false;
    case TFieldType::ftBoolean:
      out.kind = CellValue::kBoolean;
      out.boolean = ParseBoolean(text);
      return false;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      out.kind = CellValue::kFloat;
      out.real = ParseDouble(text);
      return false;
    default:
      throw ValueError("the field's type cannot be imported");
  }
}

// Describes the first loss found in code page 950 bytes. Offsets count from 0 and are shown from
// 1.
std::string LossText(std::string_view bytes) {
  const std::optional<Cp950Loss> loss = FirstCp950Loss(bytes);
  if (!loss) return "the text comes back unchanged";
  if (loss->back == "?") {
    return "the bytes " + HexBytes(loss->bytes) + " (at byte " + std::to_string(loss->offset + 1) +
           ") are not code page 950 text and are written as \"?\"";
  }
  return "the code " + HexBytes(loss->bytes) + " (at byte " + std::to_string(loss->offset + 1) +
         ") is a second code of its character and comes back as " + HexBytes(loss->back);
}

// Appends a float so that it still looks like one: 5 gives 5.0, and 1e16 stays 1e+16. Exponents
// from -4 to 15 are written in fixed form, others in scientific form.
void AppendFloatPointZero(double value, std::string& out) {
  char text[400];  // the longest fixed form is far shorter: exponents stop at 15
  const auto scientific =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  // Infinities and nan have no exponent to look for below, so they are written as they are.
  if (scientific.ec != std::errc() || !std::isfinite(value)) {
    AppendNumber(value, out);
    return;
  }
  const char* e = std::find(text, scientific.ptr, 'e');
  int exponent = 0;
  // from_chars refuses a plus sign but reads a minus, so only the plus is skipped: e+05 gives 5
  // and e-05 gives -5.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), scientific.ptr, exponent);
  if (exponent < -4 || exponent >= 16) {
    out.append(text, scientific.ptr);
    return;
  }
  const auto fixed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  out.append(text, fixed.ptr);
  // Whole numbers come out of the fixed form without a point, so one is added to tell them from
  // integers.
  if (std::find(text, fixed.ptr, '.') == fixed.ptr) out += ".0";
}

// Replaces out with the value's text. The result can be false only for code page 950 text that is
// not ASCII, where it comes from AppendCp950AsUtf8; values with no text form throw instead.
bool FormatCell(const CsvColumn& column, const data::FieldView& value, std::string& out) {
  out.clear();
  switch (column.type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
      if (IsAscii(value.bytes)) {
        out = value.bytes;
        return true;
      }
      return AppendCp950AsUtf8(value.bytes, out);
    case TFieldType::ftWideString: {
      std::optional<std::string> text = Utf16LeToUtf8(value.bytes);
      if (!text) throw ValueError("the wide string is not valid UTF-16");
      out = std::move(*text);
      return true;
    }
    case TFieldType::ftBlob:
      FormatHex(value.bytes, out);
      return true;
    case TFieldType::ftBoolean:
      if (column.textForm.empty()) {
        out = value.i != 0 ? "true" : "false";
      } else {  // the two spellings the column was read with
        const std::string_view form = column.textForm;
        // With the form yes/no the slash is at 3: true takes the part before it, false the part
        // after.
        const std::size_t slash = form.find('/');
        out = value.i != 0 ? form.substr(0, slash) : form.substr(slash + 1);
      }
      return true;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      // Handled apart because to_chars may write a sign in front of a nan.
      if (std::isnan(value.d)) {
        out = "nan";
      } else if (column.textForm.empty()) {
        AppendNumber(value.d, out);
      } else {
        AppendFloatPointZero(value.d, out);
      }
      return true;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
      FormatCalendar(column, value, out);
      return true;
    default:
      // The integer types end here, with their value in the integer member.
      AppendNumber(value.i, out);
      return true;
  }
}

// Wraps a parsed cell in a view so that both kinds of value share one set of formatting rules.
bool FormatCell(const CsvColumn& column, const CellValue& value, std::string& out) {
  data::FieldView view;
  switch (value.kind) {
    case CellValue::kNull:
      // The view keeps its defaults, and the other overload does not look at its kind, so a caller
      // has to tell a null from a value itself.
      break;
    case CellValue::kInteger:
    case CellValue::kBoolean:
      view.kind = data::FieldValue::kInteger;
      // Booleans travel as 1 or 0 in the integer member, which is where the other overload looks
      // for them.
      view.i = value.kind == CellValue::kBoolean ? (value.boolean ? 1 : 0) : value.integer;
      break;
    case CellValue::kFloat:
      view.kind = data::FieldValue::kFloat;
      view.d = value.real;
      break;
    case CellValue::kBytes:
      view.kind = data::FieldValue::kBytes;
      view.bytes = value.bytes;
      break;
  }
  return FormatCell(column, view, out);
}

}  // namespace cdstool
