// The number fields: whole numbers within their ranges, booleans, floating
// point and currency, with their messages and accepted characters.

#include <cmath>
#include <limits>
#include <string>

#include "DataMessages.h"
#include "FieldText.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "data/Fields.h"

namespace data {

namespace {

// True when `prefix` is a non-empty beginning of `word`, letter case aside.
bool StartsCaseless(std::string_view word, std::string_view prefix) {
  // Without the empty test, blank text would count as the start of any word.
  if (prefix.empty() || prefix.size() > word.size()) return false;
  return core::SameName(word.substr(0, prefix.size()), prefix);
}

}  // namespace

// ---- Whole numbers ----

TIntegerFieldBase::TIntegerFieldBase(TDataSet& dataSet, core::String name, TFieldType type,
                                     int index, std::int64_t min, std::int64_t max, int width)
    : TField(dataSet, std::move(name), type, 0, index), min_(min), max_(max) {
  SetDisplayWidth(width);
}

// Judges one character without its position, so "1-2" passes here; whether the whole text is a
// number is settled in ParseText.
bool TIntegerFieldBase::IsValidChar(unsigned char ch) const {
  return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-';
}

// Display and edit text are the same, so the flag is ignored. A value held as a float is rounded
// to a whole number first: 2.5 gives "3".
core::String TIntegerFieldBase::FormatValue(const FieldValue& value, bool) const {
  if (value.kind == FieldValue::kFloat) return DecimalText(std::llround(value.d));
  return DecimalText(value.i);
}

// Never returns. ParseText relies on this: its out-of-range case has no break and would otherwise
// run on into the accepted one.
void TIntegerFieldBase::RangeError(const core::String& valueText) const {
  throw core::EDatabaseError(core::Format(messages::kFieldRange, valueText.c_str(),
                                          DisplayName().c_str(), DecimalText(min_).c_str(),
                                          DecimalText(max_).c_str()));
}

// Malformed text raises EConvertError, a number outside the range EDatabaseError. Parsing is done
// in 64 bits whatever the field's type, so "40000" for a smallint parses well and is refused
// afterwards by FromInteger.
FieldValue TIntegerFieldBase::ParseText(const core::String& text) const {
  std::int64_t value = 0;
  switch (ParseWholeNumber(text.view(), value)) {
    case NumberText::kMalformed:
      throw core::EConvertError(core::Format(messages::kInvalidInteger, text.c_str()));
    case NumberText::kOutOfRange:
      // A whole number too large even for 64 bits is out of range, not malformed.
      RangeError(core::String(std::string(TrimBlanks(text.view()))));
    case NumberText::kOk:
      break;
  }
  return FromInteger(value);
}

// Both bounds are allowed values. Parsed text and rounded floats pass through here too, so this is
// the one place where the field's range is applied to a whole number.
FieldValue TIntegerFieldBase::FromInteger(std::int64_t value) const {
  if (value < min_ || value > max_) RangeError(DecimalText(value));
  return FieldValue::Integer(value);
}

FieldValue TIntegerFieldBase::FromFloat(double value) const {
  const double rounded = std::nearbyint(value);
  // NaN compares false with everything, so it needs the finite test. The last test matters for
  // 64-bit fields: their maximum, 2^63 - 1, becomes 2^63 as a double, so 2^63 itself would pass
  // the comparison with max_ and then overflow the cast below.
  if (!std::isfinite(rounded) || rounded < static_cast<double>(min_) ||
      rounded > static_cast<double>(max_) || rounded >= 9.2233720368547758e18) {
    RangeError(core::FloatToStr(value, core::DefaultFormatSettings()));
  }
  return FromInteger(static_cast<std::int64_t>(rounded));
}

// The display width holds the longest value with its sign: 6 for "-32768" here, and likewise 11,
// 20 and 5 for the types below.
TSmallintField::TSmallintField(TDataSet& dataSet, core::String name, int index)
    : TIntegerFieldBase(dataSet, std::move(name), TFieldType::ftSmallint, index, -32768, 32767, 6) {
}

TIntegerField::TIntegerField(TDataSet& dataSet, core::String name, int index, TFieldType type)
    : TIntegerFieldBase(dataSet, std::move(name), type, index,
                        std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), 11) {}

TLargeintField::TLargeintField(TDataSet& dataSet, core::String name, int index)
    : TIntegerFieldBase(dataSet, std::move(name), TFieldType::ftLargeint, index,
                        std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max(), 20) {}

TWordField::TWordField(TDataSet& dataSet, core::String name, int index)
    : TIntegerFieldBase(dataSet, std::move(name), TFieldType::ftWord, index, 0, 65535, 5) {}

TAutoIncField::TAutoIncField(TDataSet& dataSet, core::String name, int index)
    : TIntegerField(dataSet, std::move(name), index, TFieldType::ftAutoInc) {}

// ---- Booleans ----

TBooleanField::TBooleanField(TDataSet& dataSet, core::String name, int index)
    : TField(dataSet, std::move(name), TFieldType::ftBoolean, 0, index) {
  SetDisplayWidth(5);
}

core::String TBooleanField::FormatValue(const FieldValue& value, bool) const {
  return value.i != 0 ? "True" : "False";
}

// Any beginning of either word will do, in any letter case: "t" and "TRUE" give 1, "fa" gives 0.
// Blank text and words such as "yes" or "1" are refused.
FieldValue TBooleanField::ParseText(const core::String& text) const {
  const std::string_view word = TrimBlanks(text.view());
  if (StartsCaseless("True", word)) return FieldValue::Integer(1);
  if (StartsCaseless("False", word)) return FieldValue::Integer(0);
  throw core::EConvertError(
      core::Format(messages::kInvalidBoolean, text.c_str(), DisplayName().c_str()));
}

// Stores any nonzero number as 1, so -5 and 1 become the same value.
FieldValue TBooleanField::FromInteger(std::int64_t value) const {
  return FieldValue::Integer(value != 0 ? 1 : 0);
}

// ---- Floating point ----

TFloatField::TFloatField(TDataSet& dataSet, core::String name, int index, TFieldType type)
    : TField(dataSet, std::move(name), type, 0, index) {
  SetDisplayWidth(10);
}

// The cast keeps a separator above 127 comparable with `ch` where plain char is signed.
bool TFloatField::IsValidChar(unsigned char ch) const {
  return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == 'E' || ch == 'e' ||
         ch == static_cast<unsigned char>(core::DefaultFormatSettings().DecimalSeparator);
}

core::String TFloatField::FormatValue(const FieldValue& value, bool) const {
  const double d = value.kind == FieldValue::kInteger ? static_cast<double>(value.i) : value.d;
  return core::FloatToStr(d, core::DefaultFormatSettings());
}

FieldValue TFloatField::ParseText(const core::String& text) const {
  std::string number(TrimBlanks(text.view()));
  // The user's separator is the only one accepted, as in the display text.
  const char separator = core::DefaultFormatSettings().DecimalSeparator;
  // A point is refused under another separator, because after the replacement below it could not
  // be told from a real one: with a comma, "1,5" becomes "1.5" and is parsed, while a typed "1.5"
  // fails.
  bool ok = !number.empty() && (separator == '.' || number.find('.') == std::string::npos);
  for (char& c : number) {
    if (c == separator) c = '.';
  }
  double value = 0;
  if (!ok || !ParseDecimal(number, value))
    throw core::EConvertError(core::Format(messages::kInvalidFloat, text.c_str()));
  return FieldValue::Float(value);
}

FieldValue TFloatField::FromInteger(std::int64_t value) const {
  return FieldValue::Float(static_cast<double>(value));
}

// Infinities and NaN are refused here, so a float assigned through this method is always finite.
FieldValue TFloatField::FromFloat(double value) const {
  if (!std::isfinite(value)) {
    throw core::EConvertError(
        core::Format(messages::kInvalidFloat, core::FloatToStr(value).c_str()));
  }
  return FieldValue::Float(value);
}

TCurrencyField::TCurrencyField(TDataSet& dataSet, core::String name, int index)
    : TFloatField(dataSet, std::move(name), index, TFieldType::ftCurrency) {}

// Only the display text is cut to two decimals: 1234.567 shows as "1234.57", or "1234,57" with a
// comma separator. The edit text comes from TFloatField, so editing does not start from the
// rounded amount.
core::String TCurrencyField::FormatValue(const FieldValue& value, bool forDisplay) const {
  if (!forDisplay) return TFloatField::FormatValue(value, false);
  std::string text = core::Format("%.2f", value.d).bytes();
  for (char& c : text) {
    if (c == '.') c = core::DefaultFormatSettings().DecimalSeparator;
  }
  return text;
}

}  // namespace data
