#pragma once
// One value between a SQLite result or statement and a field, kept exactly:
// a value its field cannot hold as it is is an error, never rounded.

#include <sqlite3.h>

#include <string>

#include "csv/CellValue.h"
#include "csv/Schema.h"

namespace cdstool {

// A real as text in full: the shortest text that reads back as the same
// double, with ".0" when it would read as a whole number ("3.0",
// "0.30000000000000004"), as SQLite shows reals but never rounded.
std::string RealText(double value);

// Reads result column `i` of the current row into `out` for `column`.
// Integers reach integer, boolean (1 and 0), float and currency fields
// (up to 2^53) and text; reals float, currency, whole ones integer fields,
// and text; texts are read as a CSV cell's text; blobs reach blob fields
// only. Throws ValueError. Returns true when `lossy` changed the value.
bool ReadSqliteValue(sqlite3_stmt* statement, int i, const CsvColumn& column, bool lossy,
                     CellValue& out);

// Binds a field's value to parameter `index`: numbers as numbers, blobs as
// blobs, everything else as its CSV text (`text` holds it while bound).
// Throws ValueError for a NaN, which SQLite would store as a null. Returns
// false when the text does not read back as the value (FormatCell's rule).
bool BindSqliteValue(sqlite3_stmt* insert, int index, const CsvColumn& column,
                     const CellValue& value, std::string& text);

}  // namespace cdstool
