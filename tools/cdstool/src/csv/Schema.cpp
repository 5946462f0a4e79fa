#include "csv/Schema.h"

#include <charconv>
#include <stdexcept>
#include <unordered_set>

#include "ToolError.h"
#include "core/TextRules.h"

namespace cdstool {

namespace {

using data::TFieldType;

struct TypeEntry {
  const char* name;
  TFieldType type;
  bool sized;
};

constexpr TypeEntry kTypes[] = {
    {"string", TFieldType::ftString, true},      {"widestring", TFieldType::ftWideString, true},
    {"smallint", TFieldType::ftSmallint, false}, {"integer", TFieldType::ftInteger, false},
    {"largeint", TFieldType::ftLargeint, false}, {"word", TFieldType::ftWord, false},
    {"autoinc", TFieldType::ftAutoInc, false},   {"boolean", TFieldType::ftBoolean, false},
    {"float", TFieldType::ftFloat, false},       {"currency", TFieldType::ftCurrency, false},
    {"date", TFieldType::ftDate, false},         {"time", TFieldType::ftTime, false},
    {"datetime", TFieldType::ftDateTime, false}, {"memo", TFieldType::ftMemo, false},
    {"blob", TFieldType::ftBlob, false},
};

std::string TypeList() {
  std::string list;
  for (const TypeEntry& entry : kTypes) {
    if (!list.empty()) list += ", ";
    list += entry.name;
    if (entry.sized) list += "(N)";
  }
  return list;
}

}  // namespace

bool SameFieldName(std::string_view a, std::string_view b) { return core::SameName(a, b); }

std::string LowerAsciiText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

bool IsTextForm(TFieldType type, std::string_view form) {
  if (type == TFieldType::ftDateTime) return form == "T";
  if (type != TFieldType::ftBoolean) return false;
  const std::size_t slash = form.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string yes = LowerAsciiText(form.substr(0, slash));
  const std::string no = LowerAsciiText(form.substr(slash + 1));
  for (const auto& pair : kBooleanSpellings) {
    if (yes == pair[0] && no == pair[1]) return form != "true/false";
  }
  return false;
}

std::string ColumnTypeText(const CsvColumn& column) {
  const std::string name = ColumnTypeName(column.type, column.size);
  return column.textForm.empty() ? name : name + "(" + column.textForm + ")";
}

std::optional<ColumnType> ParseColumnType(std::string_view text, std::string& error) {
  const std::size_t open = text.find('(');
  const std::string_view base = text.substr(0, open);
  for (const TypeEntry& entry : kTypes) {
    if (!SameFieldName(base, entry.name)) continue;
    if (!entry.sized) {
      if (open == std::string_view::npos) return ColumnType{entry.type, 0, {}};
      const std::string_view form = text.substr(open + 1, text.size() - open - 2);
      if (text.ends_with(')') && (form == "true/false" || IsTextForm(entry.type, form))) {
        return ColumnType{entry.type, 0, form == "true/false" ? "" : std::string(form)};
      }
      error = entry.type == TFieldType::ftBoolean
                  ? "boolean takes two spellings, as in boolean(yes/no)"
              : entry.type == TFieldType::ftDateTime
                  ? "datetime takes only a T, as in datetime(T)"
                  : "type " + std::string(entry.name) + " takes no size";
      return std::nullopt;
    }
    if (open == std::string_view::npos || !text.ends_with(')')) {
      error = "type " + std::string(entry.name) + " needs a size, as in " + entry.name + "(24)";
      return std::nullopt;
    }
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    int size = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (ec != std::errc() || end != digits.data() + digits.size() || size < 1 ||
        size > kMaxStringSize) {
      error = "the size of " + std::string(entry.name) + " must be a whole number from 1 to " +
              std::to_string(kMaxStringSize);
      return std::nullopt;
    }
    return ColumnType{entry.type, size, {}};
  }
  error = "unknown type \"" + std::string(text) + "\" (known: " + TypeList() + ")";
  return std::nullopt;
}

std::string ColumnTypeName(TFieldType type, int size) {
  for (const TypeEntry& entry : kTypes) {
    if (entry.type != type) continue;
    return entry.sized ? std::string(entry.name) + "(" + std::to_string(size) + ")" : entry.name;
  }
  return "unknown";
}

CsvColumn ParseCsvName(std::string_view text) {
  CsvColumn column;
  column.utf8Name = std::string(text);
  if (column.utf8Name.empty()) throw std::invalid_argument("a field name is empty");
  if (!core::TryFromUtf8(column.utf8Name, column.name)) {
    throw std::invalid_argument("the field name \"" + column.utf8Name +
                                "\" is not UTF-8 text that code page 950 can hold");
  }
  if (column.name.size() > kMaxNameSize) {
    throw std::invalid_argument("a field name is longer than " + std::to_string(kMaxNameSize) +
                                " bytes");
  }
  return column;
}

CsvColumn ParseCsvColumn(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    throw std::invalid_argument("\"" + std::string(text) + "\" is not name:type");
  }
  CsvColumn column = ParseCsvName(text.substr(0, colon));
  std::string error;
  const std::optional<ColumnType> type = ParseColumnType(text.substr(colon + 1), error);
  if (!type) throw std::invalid_argument(error);
  column.type = type->type;
  column.size = type->size;
  column.textForm = type->textForm;
  return column;
}

std::vector<CsvColumn> ParseSchema(std::string_view text) {
  std::vector<CsvColumn> columns;
  std::unordered_set<std::string> names;
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size()) {
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && depth > 0) --depth;
      if (text[i] != ',' || depth > 0) continue;
    }
    const std::string_view entry = text.substr(start, i - start);
    start = i + 1;
    try {
      columns.push_back(ParseCsvColumn(entry));
    } catch (const std::invalid_argument& e) {
      throw UsageError("--schema entry " + std::to_string(columns.size() + 1) + ": " + e.what());
    }
    if (!names.insert(core::FoldedName(columns.back().name.view())).second) {
      throw UsageError("--schema names the field \"" + columns.back().utf8Name + "\" twice");
    }
  }
  return columns;
}

}  // namespace cdstool
