#pragma once
// The declared column types of SQLite tables that the tool writes and
// reads, one name for each field type so that a table written by export
// reads back with the same types, and SQLite's own affinity rules for the
// declared types of other tables.

#include <optional>
#include <string>
#include <string_view>

#include "csv/Schema.h"

namespace cdstool {

// "VARCHAR(24)", "INTEGER", "DATETIME", ...
std::string SqliteDeclaredType(data::TFieldType type, int size);

// The field type for a declared type. A string type of size 0 (TEXT, no
// declared type at all) means "as the longest value needs" (the caller
// measures the values and picks string, widestring or memo).
ColumnType FieldTypeOfDeclared(std::string_view declared);

}  // namespace cdstool
