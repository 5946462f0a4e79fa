// The date and time fields: day numbers, milliseconds since midnight, and
// both together, shown and read as calendar texts.

#include <cmath>
#include <string>

#include "CalendarText.h"
#include "DataMessages.h"
#include "FieldText.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "data/Fields.h"

namespace data {

// ---- Dates and times ----

TDateField::TDateField(TDataSet& dataSet, core::String name, int index)
    : TField(dataSet, std::move(name), TFieldType::ftDate, 0, index) {
  // Fits "yyyy/mm/dd".
  SetDisplayWidth(10);
}

core::String TDateField::FormatValue(const FieldValue& value, bool) const {
  return calendar::FormatDate(value.i);
}

FieldValue TDateField::ParseText(const core::String& text) const {
  std::int64_t day = 0;
  if (!calendar::ParseDate(text.view(), day)) {
    throw core::EConvertError(core::Format(messages::kInvalidDate, text.c_str()));
  }
  return FieldValue::Integer(day);
}

TTimeField::TTimeField(TDataSet& dataSet, core::String name, int index)
    : TField(dataSet, std::move(name), TFieldType::ftTime, 0, index) {
  // Fits "hh:nn:ss"; a time with milliseconds needs 12 characters.
  SetDisplayWidth(8);
}

core::String TTimeField::FormatValue(const FieldValue& value, bool) const {
  return calendar::FormatTime(value.i);
}

FieldValue TTimeField::ParseText(const core::String& text) const {
  std::int64_t ms = 0;
  if (!calendar::ParseTime(text.view(), ms)) {
    throw core::EConvertError(core::Format(messages::kInvalidTime, text.c_str()));
  }
  return FieldValue::Integer(ms);
}

FieldValue TTimeField::FromInteger(std::int64_t value) const {
  // Accepts 0 to 86399999. FormatTime wraps larger values, so without this check 86400000 would be
  // stored and then show as 00:00:00.
  if (value < 0 || value >= calendar::kMillisecondsPerDay) {
    throw core::EConvertError(core::Format(messages::kInvalidTime, DecimalText(value).c_str()));
  }
  return FieldValue::Integer(value);
}

TDateTimeField::TDateTimeField(TDataSet& dataSet, core::String name, int index)
    : TField(dataSet, std::move(name), TFieldType::ftDateTime, 0, index) {
  // A date of 10 characters, one blank and a time of 8.
  SetDisplayWidth(19);
}

core::String TDateTimeField::FormatValue(const FieldValue& value, bool) const {
  // An integer value counts as a whole day number, which shows as midnight.
  const double stamp = value.kind == FieldValue::kInteger ? static_cast<double>(value.i) : value.d;
  // Infinities, NaN and huge values can't be turned into a day number sensibly, so they show as
  // plain numbers. The limit also keeps the casts below in range.
  if (!std::isfinite(stamp) || std::fabs(stamp) > 1e9) return core::FloatToStr(stamp);
  // floor, not truncation, keeps the time part from going negative before day 0: -0.25 is day -1
  // plus 0.75, shown as 18:00:00.
  double day = std::floor(stamp);
  auto ms = static_cast<std::int64_t>(std::llround((stamp - day) * calendar::kMillisecondsPerDay));
  // Rounding can reach a full day. 5.9999999999 gives day 5 and 86400000 ms, which must carry to
  // day 6 at 00:00:00; otherwise FormatTime would wrap the time and leave the date a day early.
  if (ms >= calendar::kMillisecondsPerDay) {
    day += 1;
    ms -= calendar::kMillisecondsPerDay;
  }
  const auto dayNumber = static_cast<std::int64_t>(day);
  return calendar::FormatDate(dayNumber) + " " + calendar::FormatTime(ms);
}

FieldValue TDateTimeField::ParseText(const core::String& text) const {
  const std::string_view all = TrimBlanks(text.view());
  // Splits at the first blank; further blanks are trimmed by ParseTime. Without a blank the whole
  // text is the date and ms stays 0, meaning midnight.
  const std::size_t blank = all.find(' ');
  std::int64_t day = 0;
  std::int64_t ms = 0;
  const bool ok =
      calendar::ParseDate(all.substr(0, blank), day) &&
      (blank == std::string_view::npos || calendar::ParseTime(all.substr(blank + 1), ms));
  if (!ok) throw core::EConvertError(core::Format(messages::kInvalidDateTime, text.c_str()));
  // The time becomes a fraction of the day: day 100 at 12:00:00 is 100 + 43200000 / 86400000 =
  // 100.5.
  return FieldValue::Float(static_cast<double>(day) +
                           static_cast<double>(ms) / calendar::kMillisecondsPerDay);
}

FieldValue TDateTimeField::FromFloat(double value) const {
  // Only non-finite numbers are refused; there is no calendar range check, unlike in ParseText.
  if (!std::isfinite(value)) {
    throw core::EConvertError(
        core::Format(messages::kInvalidDateTime, core::FloatToStr(value).c_str()));
  }
  return FieldValue::Float(value);
}

FieldValue TDateTimeField::FromInteger(std::int64_t value) const {
  return FromFloat(static_cast<double>(value));
}

}  // namespace data
