#include "csv/TypeInference.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "ToolError.h"
#include "csv/CellValue.h"
#include "text/IsoDateText.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

using data::TFieldType;

// Plain decimal as export writes an integer: no sign but a minus, no
// leading zero, no "-0".
bool IsIntegerText(const std::string& text, std::int64_t& value) {
  const std::size_t digits = text.starts_with('-') ? 1 : 0;
  if (text.size() == digits || (text[digits] == '0' && text.size() > digits + 1)) return false;
  if (digits == 1 && text == "-0") return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The shortest text of the double it reads as, as export writes it by
// default; `value` is set when the text is a number at all.
bool IsFloatText(const std::string& text, std::optional<double>& value) {
  double read = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = read;
  if (read != read) return text == "nan";  // written without its sign or payload
  char again[32];
  const auto [last, error] = std::to_chars(again, again + sizeof again, read);
  return error == std::errc() && std::string_view(again, last - again) == text;
}

// The text as the ".0" text form writes `value`.
bool IsPointZeroText(const std::string& text, double value, bool shortest) {
  if (value != value) return text == "nan";
  // The common case needs no second text: a number from 1 to 10^16 with a
  // fraction has one spelling in both forms, fixed with its fraction.
  const double magnitude = std::fabs(value);
  if (shortest && magnitude >= 1 && magnitude < 1e16 &&
      value != static_cast<double>(static_cast<std::int64_t>(value))) {
    return true;
  }
  thread_local std::string withPointZero;
  withPointZero.clear();
  AppendFloatPointZero(value, withPointZero);
  return withPointZero == text;
}

// True when `text` reads as a value that `append` writes back as `text`.
template <typename Parse, typename Append>
bool RoundTrips(const std::string& text, Parse parse, Append append) {
  const auto value = parse(text);
  if (!value) return false;
  thread_local std::string again;
  again.clear();
  return append(*value, again) && again == text;
}

// The other spelling of a pair in the same letter case as `seen`.
std::string Partner(const std::string& seen, const char* partner) {
  std::string text = partner;
  const bool upper = !seen.empty() && seen[0] >= 'A' && seen[0] <= 'Z';
  const bool allUpper = upper && (seen.size() == 1 || (seen[1] >= 'A' && seen[1] <= 'Z'));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((i == 0 && upper) || allUpper) text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
  return text;
}

TFieldType SmallestInteger(std::int64_t min, std::int64_t max) {
  if (min >= -32768 && max <= 32767) return TFieldType::ftSmallint;
  if (min >= std::numeric_limits<std::int32_t>::min() &&
      max <= std::numeric_limits<std::int32_t>::max()) {
    return TFieldType::ftInteger;
  }
  return TFieldType::ftLargeint;
}

}  // namespace

TypeInference::TypeInference(std::vector<CsvColumn> names)
    : columns_(std::move(names)), guesses_(columns_.size()) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    guesses_[i].declared = columns_[i].type != TFieldType::ftUnknown;
  }
}

// A boolean column takes one pair of spellings, each always written the
// same way, so that export can write every value back as it was.
bool TypeInference::TakeBoolean(Guess& guess, const std::string& text) {
  if (text == guess.yes || text == guess.no) return true;
  const std::string lower = LowerAsciiText(text);
  for (const auto& pair : kBooleanSpellings) {
    for (const bool yes : {true, false}) {
      if (lower != pair[yes ? 0 : 1]) continue;
      std::string& mine = yes ? guess.yes : guess.no;
      const std::string& other = yes ? guess.no : guess.yes;
      if (!mine.empty()) return false;  // the same value spelled another way
      if (!other.empty() && LowerAsciiText(other) != pair[yes ? 1 : 0]) return false;
      mine = text;
      return true;
    }
  }
  return false;
}

bool TypeInference::TakeDateTime(Guess& guess, const std::string& text) {
  if (text.size() < 11 || (guess.separator != 0 && text[10] != guess.separator)) return false;
  const std::optional<double> value = ParseIsoDateTime(text);
  thread_local std::string again;
  again.clear();
  if (!value || !AppendIsoDateTime(*value, again)) return false;
  again[10] = text[10];
  if (again != text) return false;
  guess.separator = text[10];
  return true;
}

void TypeInference::Narrow(Guess& guess, const std::string& text) {
  if (guess.candidates & kInteger) {
    std::int64_t value = 0;
    if (IsIntegerText(text, value)) {
      guess.min = guess.any ? std::min(guess.min, value) : value;
      guess.max = guess.any ? std::max(guess.max, value) : value;
      guess.candidates &= ~kFloatPointZero;  // a whole number without ".0"
    } else {
      guess.candidates &= ~kInteger;
    }
  }
  if (guess.candidates & (kFloat | kFloatPointZero)) {
    std::optional<double> value;
    const bool shortest = IsFloatText(text, value);
    if (!shortest) guess.candidates &= ~kFloat;
    if ((guess.candidates & kFloatPointZero) &&
        !(value && IsPointZeroText(text, *value, shortest))) {
      guess.candidates &= ~kFloatPointZero;
    }
  }
  if ((guess.candidates & kBoolean) && !TakeBoolean(guess, text)) guess.candidates &= ~kBoolean;
  if ((guess.candidates & kDate) && !RoundTrips(text, ParseIsoDate, AppendIsoDate)) {
    guess.candidates &= ~kDate;
  }
  if ((guess.candidates & kTime) && !RoundTrips(text, ParseIsoTime, AppendIsoTime)) {
    guess.candidates &= ~kTime;
  }
  if ((guess.candidates & kDateTime) && !TakeDateTime(guess, text)) guess.candidates &= ~kDateTime;
}

bool TextExtent::Add(const std::string& text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  if (any < 0x80) {  // ASCII: one byte and one unit a character
    cp950Bytes = std::max(cp950Bytes, text.size());
    utf16Units = std::max(utf16Units, text.size());
    return true;
  }
  if (!IsValidUtf8(text)) return false;
  utf16Units = std::max(utf16Units, Utf16Length(text));
  core::String converted;
  if (fitsCp950 && core::TryFromUtf8(text, converted)) {
    cp950Bytes = std::max(cp950Bytes, converted.size());
  } else {
    fitsCp950 = false;
  }
  return true;
}

ColumnType TextExtent::Type() const {
  if (fitsCp950 && cp950Bytes <= static_cast<std::size_t>(kMaxStringSize)) {
    return {TFieldType::ftString, static_cast<int>(std::max<std::size_t>(cp950Bytes, 1)), {}};
  }
  if (!fitsCp950 && utf16Units <= static_cast<std::size_t>(kMaxWideStringSize)) {
    return {TFieldType::ftWideString, static_cast<int>(std::max<std::size_t>(utf16Units, 1)), {}};
  }
  return {TFieldType::ftMemo, 0, {}};
}

// The import's own refusal, before any type is chosen.
void TypeInference::RefuseNotUtf8(const CsvCell& cell, std::size_t column) const {
  throw InputError(cell.line, static_cast<int>(column + 1), "the text is not valid UTF-8",
                   columns_[column].utf8Name);
}

void TypeInference::AddColumn(CsvColumn column) {
  columns_.push_back(std::move(column));
  guesses_.emplace_back();
  guesses_.back().declared = columns_.back().type != TFieldType::ftUnknown;
}

void TypeInference::Add(const std::vector<CsvCell>& cells) {
  for (std::size_t i = 0; i < cells.size() && i < guesses_.size(); ++i) {
    const CsvCell& cell = cells[i];
    if (cell.text.empty() && !cell.quoted) continue;  // a null fits every type
    Guess& guess = guesses_[i];
    if (guess.declared) continue;
    if (guess.any && !cell.text.empty() && cell.text == guess.last) continue;
    if (cell.text.empty()) {
      guess.candidates = 0;  // only text types have the empty text
    } else if (guess.candidates != 0) {
      Narrow(guess, cell.text);
    }
    guess.any = true;
    if (!guess.extent.Add(cell.text)) [[unlikely]] {
      RefuseNotUtf8(cell, i);
    }
    guess.last = cell.text;
  }
}

void TypeInference::Merge(const TypeInference& other) {
  for (std::size_t i = 0; i < guesses_.size() && i < other.guesses_.size(); ++i) {
    Guess& guess = guesses_[i];
    const Guess& theirs = other.guesses_[i];
    if (guess.declared || !theirs.any) continue;
    if (!guess.any) {
      guess = theirs;
      continue;
    }
    guess.last.clear();  // narrowed by a state the merge changes
    guess.candidates &= theirs.candidates;
    guess.min = std::min(guess.min, theirs.min);
    guess.max = std::max(guess.max, theirs.max);
    // One spelling of true and one of false, of one pair, as TakeBoolean
    // keeps them.
    for (const bool yes : {true, false}) {
      std::string& mine = yes ? guess.yes : guess.no;
      const std::string& seen = yes ? theirs.yes : theirs.no;
      if (mine.empty()) {
        mine = seen;
      } else if (!seen.empty() && seen != mine) {
        guess.candidates &= ~kBoolean;
      }
    }
    if (!guess.yes.empty() && !guess.no.empty()) {
      const std::string yes = LowerAsciiText(guess.yes);
      const std::string no = LowerAsciiText(guess.no);
      bool pair = false;
      for (const auto& spelling : kBooleanSpellings)
        pair |= yes == spelling[0] && no == spelling[1];
      if (!pair) guess.candidates &= ~kBoolean;
    }
    if (guess.separator == 0) {
      guess.separator = theirs.separator;
    } else if (theirs.separator != 0 && theirs.separator != guess.separator) {
      guess.candidates &= ~kDateTime;
    }
    guess.extent.fitsCp950 = guess.extent.fitsCp950 && theirs.extent.fitsCp950;
    guess.extent.cp950Bytes = std::max(guess.extent.cp950Bytes, theirs.extent.cp950Bytes);
    guess.extent.utf16Units = std::max(guess.extent.utf16Units, theirs.extent.utf16Units);
  }
}

std::vector<CsvColumn> TypeInference::Columns() const {
  std::vector<CsvColumn> columns = columns_;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Guess& guess = guesses_[i];
    CsvColumn& column = columns[i];
    if (column.type != TFieldType::ftUnknown) continue;  // declared
    column.size = 0;
    column.textForm.clear();
    const unsigned c = guess.any ? guess.candidates : 0;
    if (c & kBoolean) {  // before the integers: a column of 1 and 0 only
      column.type = TFieldType::ftBoolean;
      std::string yes = guess.yes;
      std::string no = guess.no;
      for (const auto& pair : kBooleanSpellings) {  // the spelling never seen
        if (yes.empty() && LowerAsciiText(no) == pair[1]) yes = Partner(no, pair[0]);
        if (no.empty() && LowerAsciiText(yes) == pair[0]) no = Partner(yes, pair[1]);
      }
      if (IsTextForm(column.type, yes + "/" + no)) column.textForm = yes + "/" + no;
    } else if (c & kInteger) {
      column.type = SmallestInteger(guess.min, guess.max);
    } else if (c & kFloat) {
      column.type = TFieldType::ftFloat;
    } else if (c & kFloatPointZero) {
      column.type = TFieldType::ftFloat;
      column.textForm = ".0";
    } else if (c & kDate) {
      column.type = TFieldType::ftDate;
    } else if (c & kTime) {
      column.type = TFieldType::ftTime;
    } else if (c & kDateTime) {
      column.type = TFieldType::ftDateTime;
      if (guess.separator == 'T') column.textForm = "T";
    } else {
      const ColumnType text = guess.extent.Type();
      column.type = text.type;
      column.size = text.size;
    }
  }
  return columns;
}

}  // namespace cdstool
