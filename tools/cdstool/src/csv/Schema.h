#pragma once
// Columns as text: a field's name and type as written in the
// --schema option ("t1:integer,name:string(24)") and in the header row of a
// CSV file ("name:string(24)"). The type names are those of docs/cdstool.md.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/String.h"
#include "data/DataTypes.h"

namespace cdstool {

struct CsvColumn {
  core::String name;     // code page 950, as the dataset holds it
  std::string utf8Name;  // the same, for messages and CSV headers
  data::TFieldType type = data::TFieldType::ftUnknown;
  int size = 0;  // strings: the most bytes (UTF-16 units for widestring)
  // How export writes the values when not in the default way: for a
  // boolean the two spellings ("yes/no"), for a date-time "T" for that
  // separator instead of a space, for a float ".0": a whole number with
  // ".0" and the exponent only beyond 16 digits, as "6378137.0" and
  // "1e+16" (the spelling of Python and pandas). Empty: the
  // default (the shortest text that reads back as the value).
  std::string textForm;
  // The SQLite type export declares for a float column read from a SQLite
  // one: "NUMERIC" when its whole values were integers there. Empty: the
  // field type's own.
  std::string sqliteType;
};

// The largest sizes the dataset holds: bytes of a string, UTF-16 units of
// a wide string.
inline constexpr int kMaxStringSize = 65535;
inline constexpr int kMaxWideStringSize = 32767;
// The largest size of a string type (0 for the other types).
int MaxSizeOf(data::TFieldType type);
// The longest field name, in bytes of code page 950.
inline constexpr std::size_t kMaxNameSize = 1024;

struct ColumnType {
  data::TFieldType type;
  int size;
  std::string textForm;  // as CsvColumn's
};
// Parses a type name such as "integer" or "string(24)" (letter case does not
// matter). Sets `error` and returns nothing when it is not one.
std::optional<ColumnType> ParseColumnType(std::string_view text, std::string& error);

// The type's name as the header row and --schema write it: "string(24)".
std::string ColumnTypeName(data::TFieldType type, int size);
// The same with the column's text form: "boolean(yes/no)", "datetime(T)".
std::string ColumnTypeText(const CsvColumn& column);

// The boolean spellings a text form may pair, in any letter case.
inline constexpr const char* kBooleanSpellings[][2] = {
    {"true", "false"}, {"yes", "no"}, {"t", "f"}, {"1", "0"}};
// True when `form` is a text form that `type` can have (not the default).
bool IsTextForm(data::TFieldType type, std::string_view form);

// Parses "name:type", split at the last colon. Throws std::invalid_argument
// with the reason when the text is not one, or the name is empty or has no
// code page 950 form.
CsvColumn ParseCsvColumn(std::string_view text);

// True when a header cell has the shape of name:type: a word of letters
// after its last colon, with what follows in parentheses ("v:string(0)",
// "a:strng(10)"), so that a type it cannot read is an error and not a name.
bool HasTypeShape(std::string_view text);

// Checks a plain field name (a header cell without a type). Throws
// std::invalid_argument as ParseCsvColumn does; the type is left unknown.
CsvColumn ParseCsvName(std::string_view text);

// Parses a --schema text: entries separated by commas, each name:type or
// a name alone, whose type is then chosen from the values (the type stays
// ftUnknown). A name that holds a comma, a colon, a parenthesis or a double
// quote is written in double quotes, a quote in it doubled, as in
// "a,b":integer or "say ""hi""" (a comma inside the type's parentheses
// belongs to the type). Throws UsageError naming the faulty entry; the
// names must be distinct (ASCII letter case ignored).
std::vector<CsvColumn> ParseSchema(std::string_view text);

// The columns as ParseSchema reads them back, names quoted where needed.
std::string SchemaText(const std::vector<CsvColumn>& columns);

// True when two names are the same field name (core::SameName).
bool SameFieldName(std::string_view a, std::string_view b);
// The text with ASCII letters in lower case: the key under which names are
// compared.
std::string LowerAsciiText(std::string_view text);

}  // namespace cdstool
