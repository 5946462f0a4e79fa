// The field classes: display and edit texts, conversions from text with
// each class's own messages, ranges, alignment and accepted characters.

#include "data/Fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "CalendarText.h"
#include "DataMessages.h"
#include "UnicodeText.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"

namespace data {

namespace {

// Every byte up to and including the space counts as blank, so tabs and line breaks go too. The
// unsigned casts keep bytes from 0x80 up from comparing as negative where char is signed. The
// result is a view into the caller's text and must not outlive it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

std::string DecimalText(std::int64_t value) { return std::to_string(value); }

// Folds ASCII letters only, so the locale has no say. An empty prefix is refused, which keeps
// blank input from matching every word.
bool StartsCaseless(std::string_view word, std::string_view prefix) {
  if (prefix.empty() || prefix.size() > word.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(prefix[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    unsigned char w = static_cast<unsigned char>(word[i]);
    if (w >= 'A' && w <= 'Z') w = static_cast<unsigned char>(w + 32);
    if (c != w) return false;
  }
  return true;
}

}  // namespace

// ---- Strings ----

TStringField::TStringField(TDataSet& dataSet, core::String name, int size, int index,
                           TFieldType type)
    : TField(dataSet, std::move(name), type, size, index) {
  // A size of zero or less means no limit, so there is no length to derive a width from and 20 is
  // used.
  SetDisplayWidth(size > 0 ? size : 20);
}

core::String TStringField::FormatValue(const FieldValue& value, bool) const {
  return core::String(value.bytes);
}

// Size() limits the stored bytes, not the characters. Text that is too long is cut silently at the
// last character boundary that fits: with size 4, characters of 1, 2 and 2 bytes keep 3 bytes,
// since a fourth would be half a character.
FieldValue TStringField::ParseText(const core::String& text) const {
  std::size_t keep = text.size();
  if (Size() > 0 && keep > static_cast<std::size_t>(Size())) {
    keep = 0;
    for (std::size_t i = 0; i < text.size();) {
      // A lead byte that ends the text has no partner and counts as one byte, so the scan never
      // steps past the end.
      const std::size_t width = core::IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
      if (i + width > static_cast<std::size_t>(Size())) break;
      i += width;
      keep = i;
    }
  }
  return FieldValue::Bytes(std::string(text.view().substr(0, keep)));
}

TWideStringField::TWideStringField(TDataSet& dataSet, core::String name, int size, int index)
    : TStringField(dataSet, std::move(name), size, index, TFieldType::ftWideString) {}

// The value holds UTF-16LE bytes, not text in the program's own encoding, so the inherited
// formatting would show them wrongly.
core::String TWideStringField::FormatValue(const FieldValue& value, bool) const {
  return core::FromUtf8(Utf16LeToUtf8(value.bytes));
}

FieldValue TWideStringField::ParseText(const core::String& text) const {
  std::string utf16 = Utf8ToUtf16Le(core::ToUtf8(text));
  // The limit applies to the UTF-16 form, so the cut has to come after the conversion; the byte
  // length of the entered text does not matter.
  if (Size() > 0) TruncateUtf16Le(utf16, static_cast<std::size_t>(Size()));
  return FieldValue::Bytes(std::move(utf16));
}

// ---- Whole numbers ----

TIntegerFieldBase::TIntegerFieldBase(TDataSet& dataSet, core::String name, TFieldType type,
                                     int index, std::int64_t min, std::int64_t max, int width)
    : TField(dataSet, std::move(name), type, 0, index), min_(min), max_(max) {
  // Both bounds are inclusive and fixed for the field's life; FromInteger and FromFloat check
  // against them and RangeError quotes them.
  SetDisplayWidth(width);
}

// Judges one character by itself. Whether a sign stands in the right place is settled by
// ParseText.
bool TIntegerFieldBase::IsValidChar(unsigned char ch) const {
  return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-';
}

core::String TIntegerFieldBase::FormatValue(const FieldValue& value, bool) const {
  // A value may arrive as a double; it is rounded to the nearest whole number, halves away from
  // zero, so 2.5 shows as 3.
  if (value.kind == FieldValue::kDouble) return DecimalText(std::llround(value.d));
  return DecimalText(value.i);
}

// Always throws. Callers depend on that: they carry on after the call as if the value were in
// range.
void TIntegerFieldBase::RangeError(const core::String& valueText) const {
  throw core::EDatabaseError(core::Format(messages::kFieldRange, valueText.c_str(),
                                          DisplayName().c_str(), DecimalText(min_).c_str(),
                                          DecimalText(max_).c_str()));
}

FieldValue TIntegerFieldBase::ParseText(const core::String& text) const {
  std::string_view digits = TrimBlanks(text.view());
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t value = 0;
  // Parsing is done in 64 bits whatever the field's width, so 40000 in a smallint field parses
  // well and is then refused by FromInteger with the range message, not the malformed one.
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A stop before the end, as in "12x", is malformed even when the digits before it overflow. The
  // message quotes the text as entered, blanks included.
  if (digits.empty() || result.ptr != digits.data() + digits.size() ||
      result.ec == std::errc::invalid_argument) {
    throw core::EConvertError(core::Format(messages::kInvalidInteger, text.c_str()));
  }
  // A whole number too large even for 64 bits is out of range, not malformed.
  if (result.ec == std::errc::result_out_of_range) RangeError(core::String(std::string(digits)));
  return FromInteger(value);
}

// The common gate for whole numbers: ParseText and FromFloat both end here, so the range rule is
// kept in one place.
FieldValue TIntegerFieldBase::FromInteger(std::int64_t value) const {
  if (value < min_ || value > max_) RangeError(DecimalText(value));
  return FieldValue::Int(value);
}

FieldValue TIntegerFieldBase::FromFloat(double value) const {
  // Rounding comes before the range test. In the default rounding mode halves go to the even
  // neighbour: 2.5 becomes 2, and for a smallint 32767.4 is accepted as 32767 while 32767.5
  // becomes 32768 and is refused.
  const double rounded = std::nearbyint(value);
  // NaN compares false with everything, so it needs the finite test. The last test is for 64-bit
  // fields: their maximum, 2^63 - 1, becomes 2^63 as a double, so 2^63 itself would pass the
  // comparison with max_ and overflow the cast below.
  if (!std::isfinite(rounded) || rounded < static_cast<double>(min_) ||
      rounded > static_cast<double>(max_) || rounded >= 9.2233720368547758e18) {
    // Quotes the value as given, not the rounded one.
    RangeError(core::FloatToStr(value, core::DefaultFormatSettings()));
  }
  return FromInteger(static_cast<std::int64_t>(rounded));
}

// The width of 6 fits the longest value, "-32768".
TSmallintField::TSmallintField(TDataSet& dataSet, core::String name, int index)
    : TIntegerFieldBase(dataSet, std::move(name), TFieldType::ftSmallint, index, -32768, 32767, 6) {
}

// The type is a parameter so that TAutoIncField can reuse the 32-bit range under its own type. The
// width of 11 fits "-2147483648".
TIntegerField::TIntegerField(TDataSet& dataSet, core::String name, int index, TFieldType type)
    : TIntegerFieldBase(dataSet, std::move(name), type, index,
                        std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), 11) {}

// The bounds are the whole 64-bit range, so FromInteger can refuse nothing here; overflow is
// caught in ParseText and FromFloat. The width of 20 fits "-9223372036854775808".
TLargeintField::TLargeintField(TDataSet& dataSet, core::String name, int index)
    : TIntegerFieldBase(dataSet, std::move(name), TFieldType::ftLargeint, index,
                        std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max(), 20) {}

// Unsigned 16-bit range: a minus sign can be typed, but a negative number then fails the range
// check. Five digits need no room for a sign.
TWordField::TWordField(TDataSet& dataSet, core::String name, int index)
    : TIntegerFieldBase(dataSet, std::move(name), TFieldType::ftWord, index, 0, 65535, 5) {}

TAutoIncField::TAutoIncField(TDataSet& dataSet, core::String name, int index)
    : TIntegerField(dataSet, std::move(name), index, TFieldType::ftAutoInc) {}

// ---- Booleans ----

TBooleanField::TBooleanField(TDataSet& dataSet, core::String name, int index)
    : TField(dataSet, std::move(name), TFieldType::ftBoolean, 0, index) {
  // Fits "False", the longer of the two texts.
  SetDisplayWidth(5);
}

core::String TBooleanField::FormatValue(const FieldValue& value, bool) const {
  return value.i != 0 ? "True" : "False";
}

FieldValue TBooleanField::ParseText(const core::String& text) const {
  const std::string_view word = TrimBlanks(text.view());
  // The entered word is the prefix here, so "t", "TR" and "true" all mean True, while "trues" is
  // too long to match. The two words differ in their first letter, so one letter is enough. Blank
  // text matches neither and ends in the exception.
  if (StartsCaseless("True", word)) return FieldValue::Int(1);
  if (StartsCaseless("False", word)) return FieldValue::Int(0);
  throw core::EConvertError(
      core::Format(messages::kInvalidBoolean, text.c_str(), DisplayName().c_str()));
}

// Stores 1 for any nonzero number, so stored values are the same two that ParseText gives.
FieldValue TBooleanField::FromInteger(std::int64_t value) const {
  return FieldValue::Int(value != 0 ? 1 : 0);
}

// ---- Floating point ----

TFloatField::TFloatField(TDataSet& dataSet, core::String name, int index, TFieldType type)
    : TField(dataSet, std::move(name), type, 0, index) {
  SetDisplayWidth(10);
}

bool TFloatField::IsValidChar(unsigned char ch) const {
  // The separator is read from the settings at each call, so it follows a change made while the
  // program runs. "E" and "e" are let through for exponents such as 1e5.
  return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == 'E' || ch == 'e' ||
         ch == static_cast<unsigned char>(core::DefaultFormatSettings().DecimalSeparator);
}

core::String TFloatField::FormatValue(const FieldValue& value, bool) const {
  // The value may be held as an integer; reading d without looking at kind would then take the
  // wrong member.
  const double d = value.kind == FieldValue::kInt ? static_cast<double>(value.i) : value.d;
  return core::FloatToStr(d, core::DefaultFormatSettings());
}

FieldValue TFloatField::ParseText(const core::String& text) const {
  std::string number(TrimBlanks(text.view()));
  // The user's separator is the only one accepted, as in the display text.
  const char separator = core::DefaultFormatSettings().DecimalSeparator;
  // With a comma as separator, "1,5" is turned into "1.5" below and accepted. A point already in
  // the text must be caught before that replacement, since afterwards the two could not be told
  // apart.
  bool ok = !number.empty() && (separator == '.' || number.find('.') == std::string::npos);
  for (char& c : number) {
    if (c == separator) c = '.';
  }
  std::string_view digits = number;
  // std::from_chars does not take a leading plus sign.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars accepts "inf" and "nan", so the finite test is what refuses them; a number too
  // large for a double, such as 1e999, fails through ec.
  ok = ok && !digits.empty() && result.ec == std::errc() &&
       result.ptr == digits.data() + digits.size() && std::isfinite(value);
  if (!ok) throw core::EConvertError(core::Format(messages::kInvalidFloat, text.c_str()));
  return FieldValue::Double(value);
}

FieldValue TFloatField::FromInteger(std::int64_t value) const {
  // Doubles hold whole numbers exactly up to 2^53; larger ones may be rounded to the nearest
  // double.
  return FieldValue::Double(static_cast<double>(value));
}

FieldValue TFloatField::FromFloat(double value) const {
  // Keeps the rule of ParseText that NaN and infinities are never stored through a conversion.
  if (!std::isfinite(value)) {
    throw core::EConvertError(
        core::Format(messages::kInvalidFloat, core::FloatToStr(value).c_str()));
  }
  return FieldValue::Double(value);
}

TCurrencyField::TCurrencyField(TDataSet& dataSet, core::String name, int index)
    : TFloatField(dataSet, std::move(name), index, TFieldType::ftCurrency) {}

core::String TCurrencyField::FormatValue(const FieldValue& value, bool forDisplay) const {
  // The edit text keeps the digits beyond two decimals, so opening a value for editing does not
  // round it. Two decimals are for display only.
  if (!forDisplay) return TFloatField::FormatValue(value, false);
  std::string text = core::Format("%.2f", value.d).bytes();
  // Puts in the user's separator: with a comma, 1234.5 is shown as "1234,50". No thousands
  // separators are added.
  for (char& c : text) {
    if (c == '.') c = core::DefaultFormatSettings().DecimalSeparator;
  }
  return text;
}

// ---- Dates and times ----

TDateField::TDateField(TDataSet& dataSet, core::String name, int index)
    : TField(dataSet, std::move(name), TFieldType::ftDate, 0, index) {
  SetDisplayWidth(10);
}

// A date is held as a whole day number in i, the same form that ParseText stores.
core::String TDateField::FormatValue(const FieldValue& value, bool) const {
  return calendar::FormatDate(value.i);
}

FieldValue TDateField::ParseText(const core::String& text) const {
  std::int64_t day = 0;
  if (!calendar::ParseDate(text.view(), day)) {
    throw core::EConvertError(core::Format(messages::kInvalidDate, text.c_str()));
  }
  return FieldValue::Int(day);
}

TTimeField::TTimeField(TDataSet& dataSet, core::String name, int index)
    : TField(dataSet, std::move(name), TFieldType::ftTime, 0, index) {
  SetDisplayWidth(8);
}

// A time is held as milliseconds since midnight in i.
core::String TTimeField::FormatValue(const FieldValue& value, bool) const {
  return calendar::FormatTime(value.i);
}

FieldValue TTimeField::ParseText(const core::String& text) const {
  std::int64_t ms = 0;
  if (!calendar::ParseTime(text.view(), ms)) {
    throw core::EConvertError(core::Format(messages::kInvalidTime, text.c_str()));
  }
  return FieldValue::Int(ms);
}

FieldValue TTimeField::FromInteger(std::int64_t value) const {
  // The upper bound is exclusive: the last valid time is one millisecond before midnight, and a
  // full day is refused, not wrapped to zero.
  if (value < 0 || value >= calendar::kMillisecondsPerDay) {
    throw core::EConvertError(core::Format(messages::kInvalidTime, DecimalText(value).c_str()));
  }
  return FieldValue::Int(value);
}

TDateTimeField::TDateTimeField(TDataSet& dataSet, core::String name, int index)
    : TField(dataSet, std::move(name), TFieldType::ftDateTime, 0, index) {
  SetDisplayWidth(19);
}

core::String TDateTimeField::FormatValue(const FieldValue& value, bool) const {
  // A date and time is one number: whole days before the point, the part of the day after it. An
  // integer value is therefore midnight of that day.
  const double stamp = value.kind == FieldValue::kInt ? static_cast<double>(value.i) : value.d;
  // Must come before the casts below, which are undefined for NaN and for numbers beyond 64 bits.
  // Such values are shown as plain numbers instead of failing.
  if (!std::isfinite(stamp) || std::fabs(stamp) > 1e9) return core::FloatToStr(stamp);
  // Floor, not truncation, keeps the time part from going negative before day zero: -1.25 is day
  // -2 plus 0.75 of a day, so 18:00.
  double day = std::floor(stamp);
  auto ms = static_cast<std::int64_t>(std::llround((stamp - day) * calendar::kMillisecondsPerDay));
  // Rounding can reach a full day: 5.999999999 gives 86399999.91 ms, which rounds to 86400000.
  // Carrying it over makes that day 6 at midnight, not a time past the end of day 5.
  if (ms >= calendar::kMillisecondsPerDay) {
    day += 1;
    ms -= calendar::kMillisecondsPerDay;
  }
  const auto dayNumber = static_cast<std::int64_t>(day);
  return calendar::FormatDate(dayNumber) + " " + calendar::FormatTime(ms);
}

FieldValue TDateTimeField::ParseText(const core::String& text) const {
  const std::string_view all = TrimBlanks(text.view());
  // The first blank separates date from time. Without one, substr takes the whole text as the date
  // and ms stays 0, so a date alone means midnight.
  const std::size_t blank = all.find(' ');
  std::int64_t day = 0;
  std::int64_t ms = 0;
  const bool ok =
      calendar::ParseDate(all.substr(0, blank), day) &&
      (blank == std::string_view::npos || calendar::ParseTime(all.substr(blank + 1), ms));
  if (!ok) throw core::EConvertError(core::Format(messages::kInvalidDateTime, text.c_str()));
  // ms is made a double before the division, which keeps the fraction: 18:00 is 64800000 ms and
  // adds 0.75 to the day.
  return FieldValue::Double(static_cast<double>(day) +
                            static_cast<double>(ms) / calendar::kMillisecondsPerDay);
}

FieldValue TDateTimeField::FromFloat(double value) const {
  if (!std::isfinite(value)) {
    throw core::EConvertError(
        core::Format(messages::kInvalidDateTime, core::FloatToStr(value).c_str()));
  }
  return FieldValue::Double(value);
}

// The number counts whole days, so the result is a midnight.
FieldValue TDateTimeField::FromInteger(std::int64_t value) const {
  return FromFloat(static_cast<double>(value));
}

// ---- Memos and blobs ----

TBlobField::TBlobField(TDataSet& dataSet, core::String name, int index, TFieldType type)
    : TField(dataSet, std::move(name), type, 0, index) {
  SetDisplayWidth(10);
}

// Display gets a fixed marker in place of the content; the edit text is the stored bytes,
// unchanged.
core::String TBlobField::FormatValue(const FieldValue& value, bool forDisplay) const {
  return forDisplay ? core::String("(BLOB)") : core::String(value.bytes);
}

// The bytes are stored as given, with no trimming and no size limit, so edit text and value
// convert back and forth without loss.
FieldValue TBlobField::ParseText(const core::String& text) const {
  return FieldValue::Bytes(text.bytes());
}

TMemoField::TMemoField(TDataSet& dataSet, core::String name, int index)
    : TBlobField(dataSet, std::move(name), index, TFieldType::ftMemo) {}

// Differs from the base class in the marker alone; parsing is inherited.
core::String TMemoField::FormatValue(const FieldValue& value, bool forDisplay) const {
  return forDisplay ? core::String("(MEMO)") : core::String(value.bytes);
}

// ---- Factory ----

std::unique_ptr<TField> MakeField(TDataSet& dataSet, const TFieldDef& def, int index) {
  // Filled by the case that matches. The string classes also get def.Size, which limits the text
  // they store; the other constructors take no size.
  std::unique_ptr<TField> field;
  switch (def.DataType) {
    case TFieldType::ftWideString:
      field = std::make_unique<TWideStringField>(dataSet, def.Name, def.Size, index);
      break;
    case TFieldType::ftSmallint:
      field = std::make_unique<TSmallintField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftInteger:
      field = std::make_unique<TIntegerField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftLargeint:
      field = std::make_unique<TLargeintField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftWord:
      field = std::make_unique<TWordField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftAutoInc:
      field = std::make_unique<TAutoIncField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftBoolean:
      field = std::make_unique<TBooleanField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftFloat:
      field = std::make_unique<TFloatField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftCurrency:
      field = std::make_unique<TCurrencyField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftDate:
      field = std::make_unique<TDateField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftTime:
      field = std::make_unique<TTimeField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftDateTime:
      field = std::make_unique<TDateTimeField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftMemo:
      field = std::make_unique<TMemoField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftBlob:
      field = std::make_unique<TBlobField>(dataSet, def.Name, index);
      break;
    case TFieldType::ftString:
    // A field of unknown type is read as a string, so it stays usable.
    case TFieldType::ftUnknown:
      field = std::make_unique<TStringField>(dataSet, def.Name, def.Size, index);
      break;
  }
  // These apply to every class alike, so they are set once after the switch. Visibility is touched
  // only to hide a field.
  field->SetRequired(def.Required);
  field->SetReadOnly(def.ReadOnly);
  if (def.Hidden) field->SetVisible(false);
  return field;
}

}  // namespace data
