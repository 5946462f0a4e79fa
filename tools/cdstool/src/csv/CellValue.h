#pragma once
// CellValue: one field value between a CSV cell or an SQLite column and a
// dataset field, and the text forms of each field type (docs/cdstool.md
// lists them). The tool's own; it reaches a field through data::FieldValue
// (csv/DatasetCells.h), whose kinds it spells alike, with kBoolean apart.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "csv/Schema.h"
#include "data/FieldView.h"
#include "text/NumberText.h"
#include "text/Utf8Text.h"

namespace cdstool {

struct CellValue {
  enum Kind { kNull, kInteger, kFloat, kBoolean, kBytes };
  Kind kind = kNull;
  // Integers, dates (day number) and times (milliseconds since midnight).
  std::int64_t integer = 0;
  // Floats, currency and date-times (day number plus fraction of the day).
  double real = 0;
  bool boolean = false;
  // Strings and memos in code page 950, wide strings in UTF-16LE, blobs as
  // their bytes.
  std::string bytes;
};

// Why a cell's text does not fit its column; the caller adds where.
class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the text of one cell for `column` into `out`. An unquoted empty
// cell is a null; a quoted empty cell is the empty text (and an error for
// types that have no empty value). Text is UTF-8: for a string or memo a
// character that code page 950 cannot hold is an error unless `lossy`,
// which stores "?" (a wide string holds any character); text that is not
// UTF-8 is always an error. A time or date-time with more than three
// fraction digits is an error unless `lossy`, which rounds it to the
// millisecond. Returns true when `lossy` changed the value. Throws
// ValueError.
bool ParseCell(const CsvColumn& column, std::string_view text, bool quoted, bool lossy,
               CellValue& out);

// Writes a non-null value of `column` as its CSV text (UTF-8, unquoted).
// Throws ValueError for a value the text cannot show (a date outside the
// years 1 to 9999). Returns false when the text does not read back as the
// value: a string or memo whose bytes are not all code page 950 text
// (written as "?") or hold a code that reads back as another
// (Cp950RoundTrips); LossText says which.
bool FormatCell(const CsvColumn& column, const CellValue& value, std::string& out);
// The same for a value read as a view (a boolean is a kInteger of 0 or 1).
bool FormatCell(const CsvColumn& column, const data::FieldView& value, std::string& out);

// Why the text of `bytes` (code page 950) does not come back, for a value
// that FormatCell wrote inexactly.
std::string LossText(std::string_view bytes);

// A float as Python and pandas write it (and the sqlite3 shell, short of
// its exponents, "1.0e+20"): the shortest digits,
// fixed with ".0" for a whole number when the exponent is from -4 to 15,
// otherwise "1e+16" (the ".0" text form).
void AppendFloatPointZero(double value, std::string& out);

// True when a string of `column` may hold the empty text (so "" is not an
// error and export must quote it).
bool HasEmptyText(data::TFieldType type);

}  // namespace cdstool
