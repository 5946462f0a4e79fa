/*
 * Chooses a column's field type in two steps. The Add methods fold each value into counts, an
 * integer range, text lengths and the first rows of blobs and of other values; Choose then decides
 * from these sums alone, without seeing a value again. It keeps the declared type where the values
 * allow it, and otherwise moves to a wider type or, last, to a string with room for every value.
 * Choose changes nothing, and its answer covers the values added before the call.
 */
#include "sqlite/ColumnSurvey.h"

#include <algorithm>
#include <limits>

#include "text/IsoDateText.h"

namespace cdstool {

namespace {

using data::TFieldType;

// A double holds every integer up to 2^53 exactly, and not all beyond.
constexpr std::int64_t kMostExactInFloat = std::int64_t{1} << 53;
// The longest text a real is written as: "-2.2250738585072014e-308".
constexpr std::size_t kLongestRealText = 24;

// Types of one family take the same kind of value, so the choice is made by family first and by a
// type's range or size after that.
enum class Family { kInteger, kBoolean, kFloat, kCalendar, kText, kBlob };

Family FamilyOf(TFieldType type) {
  switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
      return Family::kInteger;
    case TFieldType::ftBoolean:
      return Family::kBoolean;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      return Family::kFloat;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
      return Family::kCalendar;
    case TFieldType::ftBlob:
      return Family::kBlob;
    default:
      return Family::kText;
  }
}

// Both ends are inclusive. 40000 fits ftWord but not ftSmallint, and -1 the reverse. Types without
// a case need no check here, ftLargeint because its range is that of the arguments.
bool Holds(TFieldType type, std::int64_t min, std::int64_t max) {
  switch (type) {
    case TFieldType::ftSmallint:
      return min >= -32768 && max <= 32767;
    case TFieldType::ftWord:
      return min >= 0 && max <= 65535;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
      return min >= std::numeric_limits<std::int32_t>::min() &&
             max <= std::numeric_limits<std::int32_t>::max();
    default:
      return true;
  }
}

}  // namespace

ColumnSurvey::ColumnSurvey(DeclaredType declared) : declared_(std::move(declared)) {}

void ColumnSurvey::AddInteger(std::int64_t value, std::size_t row) {
  // The first integer sets both ends. Starting from the initial 0 instead would give the values 5
  // and 9 a minimum of 0. The count must therefore rise only after these two lines.
  min_ = integers_ ? std::min(min_, value) : value;
  max_ = integers_ ? std::max(max_, value) : value;
  ++integers_;
  if (!firstOther_) firstOther_ = row;
}

void ColumnSurvey::AddReal(std::size_t row) {
  ++reals_;
  if (!firstOther_) firstOther_ = row;
}

void ColumnSurvey::AddText(std::string_view text, std::size_t row) {
  ++texts_;
  if (!firstOther_) firstOther_ = row;
  // The bytes are or-ed together, so the top bit ends up set exactly when some byte has it: C3 A9
  // gives EB, which is not below 80.
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  if (any < 0x80) {  // ASCII, most texts: its length is all there is to measure
    longestAscii_ = std::max(longestAscii_, text.size());
  } else {
    text_.assign(text);
    extent_.Add(text_);
  }
  // One text that does not parse settles the question for the column, and later texts are no
  // longer parsed.
  if (!textsAreCalendar_) return;
  switch (declared_.type.type) {
    case TFieldType::ftDate:
      textsAreCalendar_ = ParseIsoDate(text).has_value();
      break;
    case TFieldType::ftTime:
      textsAreCalendar_ = ParseIsoTime(text).has_value();
      break;
    case TFieldType::ftDateTime:
      textsAreCalendar_ = ParseIsoDateTime(text).has_value();
      // "2024-01-31" fills indexes 0 to 9, so the separator is at 10. The size test keeps the
      // index inside the text, and a shorter text clears the flag.
      textsHaveT_ = textsHaveT_ && text.size() > 10 && text[10] == 'T';
      break;
    default:
      textsAreCalendar_ = false;
  }
}

void ColumnSurvey::AddBlob(std::size_t row) {
  ++blobs_;
  if (!firstBlob_) firstBlob_ = row;
}

TextExtent ColumnSurvey::Extent() const {
  // A copy is extended, so the survey itself stays as it was. One run of x's stands for all ASCII
  // texts, of which only the greatest length was kept.
  TextExtent extent = extent_;
  if (longestAscii_ > 0) extent.Add(std::string(longestAscii_, 'x'));
  return extent;
}

// Relies on Choose having seen at least one integer, since the range means nothing before that. A
// range that breaks the hint goes straight to 64 bits: a ftSmallint column holding 1 to 40000
// becomes ftLargeint, not ftInteger.
ColumnType ColumnSurvey::IntegerType() const {
  const ColumnType& hint = declared_.type;
  switch (FamilyOf(hint.type)) {
    case Family::kInteger:
      if (Holds(hint.type, min_, max_)) return hint;
      break;
    case Family::kBoolean:
      if (min_ >= 0 && max_ <= 1) return hint;
      break;
    case Family::kFloat:
      // Export's own float and currency columns may hold whole values as
      // integers; a foreign NUMERIC column of integers is one of integers.
      if (declared_.exact && min_ >= -kMostExactInFloat && max_ <= kMostExactInFloat) {
        return hint;
      }
      break;
    default:
      break;
  }
  return {TFieldType::ftLargeint, 0, {}};  // SQLite's integers have 64 bits
}

// Texts only, in a text column: its declared size when they fit it.
ColumnType ColumnSurvey::DeclaredText() const {
  // The sizes count different units. Six Chinese characters take 12 bytes in code page 950 but 6
  // UTF-16 units, so they overflow a ftString of 10 and fit a ftWideString of 10.
  const ColumnType& hint = declared_.type;
  const auto size = static_cast<std::size_t>(hint.size);
  const TextExtent extent = Extent();
  if (hint.type == TFieldType::ftMemo && extent.fitsCp950) return hint;
  if (hint.type == TFieldType::ftString && size > 0 && extent.fitsCp950 &&
      extent.cp950Bytes <= size) {
    return hint;
  }
  if (hint.type == TFieldType::ftWideString && size > 0 && extent.utf16Units <= size) {
    return hint;
  }
  return extent.Type();
}

ColumnChoice ColumnSurvey::TextOfEveryValue() const {
  TextExtent extent = Extent();
  // The longest integer text belongs to one end of the range: for -5 to 1000 the lengths are 2 and
  // 4, and 4 is reserved. Reals were only counted, so they get the longest length possible.
  if (integers_) {
    extent.Add(
        std::string(std::max(std::to_string(min_).size(), std::to_string(max_).size()), '0'));
  }
  if (reals_) extent.Add(std::string(kLongestRealText, '0'));
  return {extent.Type(), FamilyOf(declared_.type.type) != Family::kText};
}

ColumnChoice ColumnSurvey::Choose() const {
  const ColumnType& hint = declared_.type;
  const Family family = FamilyOf(hint.type);
  if (blobs_ && (integers_ || reals_ || texts_)) {
    // The conflict exists only from the later of the two first rows. With a blob first at row 3
    // and a number first at row 7, the error carries row 7 and its message names row 3.
    const bool blobLast = firstBlob_ > firstOther_;
    throw ColumnConflict(std::max(firstBlob_, firstOther_),
                         std::string(blobLast ? "a blob" : "a number or text") + " after " +
                             (blobLast ? "numbers or texts" : "blobs") + " (row " +
                             std::to_string(std::min(firstBlob_, firstOther_)) +
                             "): no field type holds both");
  }
  if (blobs_) return {{TFieldType::ftBlob, 0, {}}};
  const bool numbers = integers_ || reals_;
  if (!numbers && !texts_) {  // nulls only
    if (family == Family::kText && hint.type != TFieldType::ftMemo && hint.size == 0) {
      return {Extent().Type()};
    }
    return {hint};
  }
  if (!texts_) {
    // Beside a real, the integer 9007199254740993 would be rounded to 9007199254740992 in a
    // double, so such a column goes on to text.
    if (!reals_) return {IntegerType()};
    // Reals, and integers that a double holds exactly beside them.
    if (!integers_ || (min_ >= -kMostExactInFloat && max_ <= kMostExactInFloat)) {
      return {family == Family::kFloat ? hint : ColumnType{TFieldType::ftFloat, 0, {}}};
    }
    return TextOfEveryValue();
  }
  if (!numbers) {
    if (family == Family::kText) return {DeclaredText()};
    if (family == Family::kCalendar && textsAreCalendar_) {
      ColumnType type = hint;
      if (type.type == TFieldType::ftDateTime && textsHaveT_) type.textForm = "T";
      return {type};
    }
  }
  return TextOfEveryValue();
}

}  // namespace cdstool
