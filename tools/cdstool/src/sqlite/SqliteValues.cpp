/*
 * Moves single values between SQLite and a cell, in both directions. Reading goes by the storage
 * class of the value in the row, not by the column's declaration, and then by the field's type; a
 * pair without an exact conversion throws. Text, and numbers going to text fields, pass through
 * ParseCell, and what binding does not send as a number, blob or null passes through FormatCell.
 * The two public functions give their bool opposite senses: true from reading means the value was
 * changed, true from binding means it was kept.
 */
#include "sqlite/SqliteValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cdstool {

namespace {

using data::TFieldType;

// Up to this magnitude every integer has its own double; 2^53 + 1 would already round to 2^53.
constexpr std::int64_t kMostExactInFloat = std::int64_t{1} << 53;

bool IsIntegerType(TFieldType type) {
  return type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
         type == TFieldType::ftLargeint || type == TFieldType::ftWord ||
         type == TFieldType::ftAutoInc;
}

bool IsTextType(TFieldType type) {
  return type == TFieldType::ftString || type == TFieldType::ftWideString ||
         type == TFieldType::ftMemo;
}

std::string TypeOf(const CsvColumn& column) { return ColumnTypeName(column.type, column.size); }

// Only the ParseCell branch can report a lossy change; the others either store the integer exactly
// or throw. A boolean field takes 0 and 1, so 2 ends in the error.
bool ReadInteger(std::int64_t value, const CsvColumn& column, bool lossy, CellValue& out) {
  const TFieldType type = column.type;
  if (type == TFieldType::ftLargeint) {
    out.kind = CellValue::kInteger;
    out.integer = value;
  } else if (IsIntegerType(type) || IsTextType(type)) {
    // The range check and its message, or the text's size check.
    return ParseCell(column, std::to_string(value), /*quoted=*/true, lossy, out);
  } else if (type == TFieldType::ftBoolean && (value == 0 || value == 1)) {
    out.kind = CellValue::kBoolean;
    out.boolean = value == 1;
  } else if ((type == TFieldType::ftFloat || type == TFieldType::ftCurrency) &&
             value >= -kMostExactInFloat && value <= kMostExactInFloat) {
    out.kind = CellValue::kFloat;
    out.real = static_cast<double>(value);
  } else {
    throw ValueError("the integer " + std::to_string(value) + " has no exact " + TypeOf(column) +
                     " value");
  }
  return false;
}

bool ReadReal(double value, const CsvColumn& column, bool lossy, CellValue& out) {
  const TFieldType type = column.type;
  if (type == TFieldType::ftFloat || type == TFieldType::ftCurrency) {
    out.kind = CellValue::kFloat;
    out.real = value;
    return false;
  }
  // 2^63 is the first double beyond the integers.
  constexpr double kBeyond = 9223372036854775808.0;
  // The upper bound is exclusive because 2^63 itself does not fit in an int64, and the cast below
  // is undefined for values out of range. A NaN fails the comparison with its own trunc, and
  // positive infinity fails the bound, so neither reaches the cast.
  if ((IsIntegerType(type) || type == TFieldType::ftBoolean) && value == std::trunc(value) &&
      value >= -kBeyond && value < kBeyond && !std::signbit(value)) {
    // The integer rules then apply as well: 3.0 is checked against the field's range as 3, and 2.0
    // for a boolean field is refused there.
    return ReadInteger(static_cast<std::int64_t>(value), column, lossy, out);
  }
  if (IsTextType(type)) {
    return ParseCell(column, RealText(value), /*quoted=*/true, lossy, out);
  }
  throw ValueError("the real " + RealText(value) + " has no exact " + TypeOf(column) + " value");
}

}  // namespace

std::string RealText(double value) {
  char text[32];
  // to_chars without a precision gives the shortest text that reads back as the same double, at
  // most 24 characters, so the buffer is large enough.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  std::string written(text, ec == std::errc() ? end : text);
  // 3.0 comes out as "3" and gets its ".0"; "1e+30" already shows that it is a real, and
  // infinities and NaN are left as they are.
  if (std::isfinite(value) && written.find_first_of(".e") == std::string::npos) written += ".0";
  return written;
}

bool ReadSqliteValue(sqlite3_stmt* statement, int i, const CsvColumn& column, bool lossy,
                     CellValue& out) {
  // The type is asked before any value is fetched, because a fetch that converts the value leaves
  // the reported type undefined.
  switch (sqlite3_column_type(statement, i)) {
    case SQLITE_NULL:
      out.kind = CellValue::kNull;
      return false;
    case SQLITE_INTEGER:
      return ReadInteger(sqlite3_column_int64(statement, i), column, lossy, out);
    case SQLITE_FLOAT:
      return ReadReal(sqlite3_column_double(statement, i), column, lossy, out);
    case SQLITE_BLOB: {
      if (column.type != TFieldType::ftBlob) {
        throw ValueError("a blob, which " + TypeOf(column) + " cannot hold");
      }
      out.kind = CellValue::kBytes;
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
      // SQLite returns a null pointer for a blob of length zero, so an empty blob becomes empty
      // bytes, distinct from the kNull of a real null.
      out.bytes.assign(bytes ? bytes : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
      return false;
    }
    default: {
      if (column.type == TFieldType::ftBlob) throw ValueError("a text, which blob cannot hold");
      // The text is fetched before its length, so that sqlite3_column_bytes counts the bytes of
      // the UTF-8 form. The view points into SQLite's memory and is valid only until the statement
      // moves on.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      const std::string_view view(text ? text : "",
                                  static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
      return ParseCell(column, view, /*quoted=*/true, lossy, out);
    }
  }
}

bool BindSqliteValue(sqlite3_stmt* insert, int index, const CsvColumn& column,
                     const CellValue& value, std::string& text) {
  switch (value.kind) {
    case CellValue::kNull:
      sqlite3_bind_null(insert, index);
      return true;
    case CellValue::kBoolean:
      sqlite3_bind_int(insert, index, value.boolean ? 1 : 0);
      return true;
    case CellValue::kInteger:
      // Dates and times are also held as integers, but they leave the switch to be written as
      // text; the kFloat case does the same for ftDateTime.
      if (column.type != TFieldType::ftDate && column.type != TFieldType::ftTime) {
        sqlite3_bind_int64(insert, index, value.integer);
        return true;
      }
      break;
    case CellValue::kFloat:
      if (column.type != TFieldType::ftDateTime) {
        // SQLite stores a NaN as a null, which would change the value.
        if (std::isnan(value.real)) throw ValueError("SQLite cannot hold a NaN");
        sqlite3_bind_double(insert, index, value.real);
        return true;
      }
      break;
    case CellValue::kBytes:
      if (column.type == TFieldType::ftBlob) {
        sqlite3_bind_blob64(insert, index, value.bytes.data(), value.bytes.size(),
                            SQLITE_TRANSIENT);
        return true;
      }
      break;
  }
  const bool exact = FormatCell(column, value, text);  // text, dates and times as ISO text
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller may reuse `text` for the next
  // value before the statement is stepped.
  sqlite3_bind_text64(insert, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return exact;
}

}  // namespace cdstool
