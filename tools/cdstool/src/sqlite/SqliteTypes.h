#pragma once
// The declared column types of SQLite tables that the tool writes and
// reads, one name for each field type so that a table written by export
// reads back with the same types, and SQLite's own affinity rules for the
// declared types of other tables. A declared type is only a hint on import:
// the values a column holds have the last word (ColumnSurvey).

#include <string>
#include <string_view>

#include "csv/Schema.h"

namespace cdstool {

// "VARCHAR(24)", "INT", "DATETIME", ... A float or currency column that must
// keep a -0 is declared "REAL BLOB" / "CURRENCY BLOB": a declared type that
// names a real or a number makes SQLite store a whole real, -0 among them,
// as the integer 0, and one that names BLOB keeps each value as it is bound.
std::string SqliteDeclaredType(data::TFieldType type, int size, bool keepsNegativeZero = false);

// A float column read from SQLite whose whole values were integers and its
// others reals is declared so: SQLite stores a whole value bound to it as an
// integer, the others as reals, as they were (CsvColumn::sqliteType).
inline constexpr char kNumericDeclared[] = "NUMERIC";

struct DeclaredType {
  // A string type of size 0 (TEXT, no declared type at all) means "as the
  // longest value needs".
  ColumnType type;
  // One of the names export writes, so the field type it names exactly.
  bool exact = false;
};
// The field type a declared type suggests.
DeclaredType FieldTypeOfDeclared(std::string_view declared);

}  // namespace cdstool
