/*
 * Turns a field type into the declared type of a SQLite column, and a declared type back into a
 * field type. Both directions use the same two name tables, so an entry changed there changes
 * writing and reading together. Sized strings are outside the tables: they are built with their
 * size and recognised by the substring tests on the way back. Those tests run only after both
 * tables have failed to match, and their order decides the result.
 */
#include "sqlite/SqliteTypes.h"

#include <charconv>

namespace cdstool {

namespace {

using data::TFieldType;

struct DeclaredName {
  const char* name;
  TFieldType type;
};

// Written by export and matched whole (letter case ignored) on import.
constexpr DeclaredName kDeclared[] = {
    {"SMALLINT", TFieldType::ftSmallint},   {"INT", TFieldType::ftInteger},
    {"BIGINT", TFieldType::ftLargeint},     {"SMALLINT UNSIGNED", TFieldType::ftWord},
    {"AUTOINC INT", TFieldType::ftAutoInc}, {"BOOLEAN", TFieldType::ftBoolean},
    {"REAL", TFieldType::ftFloat},          {"CURRENCY", TFieldType::ftCurrency},
    {"DATE", TFieldType::ftDate},           {"TIME", TFieldType::ftTime},
    {"DATETIME", TFieldType::ftDateTime},   {"CLOB", TFieldType::ftMemo},
    {"BLOB", TFieldType::ftBlob},
};
// Kept apart from kDeclared because the same field types appear there under plain names; import
// accepts either name, while export takes these only when asked.
constexpr DeclaredName kKeepingNegativeZero[] = {
    {"REAL BLOB", TFieldType::ftFloat},
    {"CURRENCY BLOB", TFieldType::ftCurrency},
};

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The N of "NAME(N)" when the field holds it, else 0.
int SizeIn(std::string_view declared, int most) {
  // A missing, zero, oversized or unreadable size gives 0. "VARCHAR(24)" gives 24, but
  // "VARCHAR(10,2)" gives 0 because the number is followed by a comma. The view must be of a whole
  // std::string, so that `end` can at worst point at its terminator.
  const std::size_t open = declared.find('(');
  if (open == std::string_view::npos) return 0;
  int size = 0;
  const char* first = declared.data() + open + 1;
  const auto [end, ec] = std::from_chars(first, declared.data() + declared.size(), size);
  if (ec != std::errc() || *end != ')' || size < 1 || size > most) return 0;
  return size;
}

}  // namespace

std::string SqliteDeclaredType(TFieldType type, int size, bool keepsNegativeZero) {
  if (type == TFieldType::ftString) return "VARCHAR(" + std::to_string(size) + ")";
  if (type == TFieldType::ftWideString) return "NVARCHAR(" + std::to_string(size) + ")";
  // Types without an entry here fall through to their plain name below.
  if (keepsNegativeZero) {
    for (const DeclaredName& entry : kKeepingNegativeZero) {
      if (entry.type == type) return entry.name;
    }
  }
  for (const DeclaredName& entry : kDeclared) {
    if (entry.type == type) return entry.name;
  }
  return "BLOB";
}

DeclaredType FieldTypeOfDeclared(std::string_view declared) {
  const std::string upper = Upper(declared);
  for (const DeclaredName& entry : kDeclared) {
    if (upper == entry.name) return {{entry.type, 0, {}}, true};
  }
  // Must come before the BLOB test below, which would turn "REAL BLOB" into a blob field.
  for (const DeclaredName& entry : kKeepingNegativeZero) {
    if (upper == entry.name) return {{entry.type, 0, {}}, true};
  }
  const auto has = [&upper](const char* part) { return upper.find(part) != std::string::npos; };
  // SQLite's affinity rules, in its order, with the date names first.
  if (upper.starts_with("NVARCHAR") || upper.starts_with("NCHAR")) {
    return {{TFieldType::ftWideString, SizeIn(upper, kMaxWideStringSize), {}}};
  }
  // "INTEGER" ends here as a 64-bit field, while exactly "INT" has already matched the table as a
  // 32-bit one.
  if (has("INT")) return {{TFieldType::ftLargeint, 0, {}}};  // SQLite's integers have 64 bits
  if (has("CHAR") || has("CLOB") || has("TEXT")) {
    return {{TFieldType::ftString, SizeIn(upper, kMaxStringSize), {}}};
  }
  if (has("BLOB")) return {{TFieldType::ftBlob, 0, {}}};
  // Tested before DATE and TIME, since "DATETIME(6)" contains both.
  if (has("TIMESTAMP") || has("DATETIME")) return {{TFieldType::ftDateTime, 0, {}}};
  if (has("DATE")) return {{TFieldType::ftDate, 0, {}}};
  if (has("TIME")) return {{TFieldType::ftTime, 0, {}}};
  if (has("BOOL")) return {{TFieldType::ftBoolean, 0, {}}};
  if (has("REAL") || has("FLOA") || has("DOUB") || has("NUM") || has("DEC")) {
    return {{TFieldType::ftFloat, 0, {}}};
  }
  return {{TFieldType::ftString, 0, {}}};  // no declared type: the values decide
}

}  // namespace cdstool
