/*
 * Converts columns between their text and CsvColumn, in both directions. ParseSchema cuts the text
 * into entries with ReadSchemaEntry, then checks each name with ParseCsvName and each type with
 * ParseColumnType; ParseCsvColumn uses the same two for a single name:type. SchemaText and
 * ColumnTypeText write the form that these parsers read, so a change to the syntax has to be made
 * on both sides. ParseColumnType reports a bad type through its `error` string, the name parsers
 * throw std::invalid_argument, and ParseSchema turns both into a UsageError with the entry's
 * number.
 */
#include "csv/Schema.h"

#include <charconv>
#include <stdexcept>
#include <unordered_set>

#include "ToolError.h"
#include "core/TextRules.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

using data::TFieldType;

// A sized type must be followed by a size in parentheses; for the others, parentheses hold a text
// form.
struct TypeEntry {
  const char* name;
  TFieldType type;
  bool sized;
};

// Serves parsing, writing and the list of known types in the error message, so a type added here
// is known to all three.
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
  // Bytes outside A to Z stay as they are, whatever the locale, so the multibyte characters of
  // UTF-8 text survive.
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

int MaxSizeOf(TFieldType type) {
  if (type == TFieldType::ftString) return kMaxStringSize;
  if (type == TFieldType::ftWideString) return kMaxWideStringSize;
  return 0;
}

// The forms of date-times and floats must match exactly, while boolean spellings may be in any
// letter case but must name the true value first: "Yes/No" is a form, "no/yes" is not.
bool IsTextForm(TFieldType type, std::string_view form) {
  if (type == TFieldType::ftDateTime) return form == "T";
  if (type == TFieldType::ftFloat) return form == ".0";
  if (type != TFieldType::ftBoolean) return false;
  const std::size_t slash = form.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string yes = LowerAsciiText(form.substr(0, slash));
  const std::string no = LowerAsciiText(form.substr(slash + 1));
  for (const auto& pair : kBooleanSpellings) {
    // Only the exact lower-case text is the default. "TRUE/FALSE" matches the same pair and counts
    // as a form of its own, because export has to keep its capitals.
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
  // Without a parenthesis `open` is npos, and the base is then the whole text.
  const std::string_view base = text.substr(0, open);
  for (const TypeEntry& entry : kTypes) {
    if (!SameFieldName(base, entry.name)) continue;
    if (!entry.sized) {
      if (open == std::string_view::npos) return ColumnType{entry.type, 0, {}};
      // For "boolean(yes/no)", 15 characters with the parenthesis at 7, this takes 6 characters
      // from position 8. For "float(" the length wraps round to npos and the form is empty; the
      // test for the closing parenthesis then refuses it.
      const std::string_view form = text.substr(open + 1, text.size() - open - 2);
      if (text.ends_with(')') && (form == "true/false" || IsTextForm(entry.type, form))) {
        return ColumnType{entry.type, 0, form == "true/false" ? "" : std::string(form)};
      }
      error = entry.type == TFieldType::ftBoolean
                  ? "boolean takes two spellings, as in boolean(yes/no)"
              : entry.type == TFieldType::ftDateTime ? "datetime takes only a T, as in datetime(T)"
              : entry.type == TFieldType::ftFloat
                  ? "float takes only .0, as in float(.0)"
                  : "type " + std::string(entry.name) + " takes no size";
      return std::nullopt;
    }
    // Once this test has passed, the text holds both parentheses, so the length computed below
    // cannot wrap.
    if (open == std::string_view::npos || !text.ends_with(')')) {
      error = "type " + std::string(entry.name) + " needs a size, as in " + entry.name + "(24)";
      return std::nullopt;
    }
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    int size = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    const int most = MaxSizeOf(entry.type);
    // std::from_chars stops at the first character that is no digit, so the end is compared too:
    // "24x" would otherwise pass as 24. A number too large for an int is caught by `ec`, zero and
    // negative ones by the range.
    if (ec != std::errc() || end != digits.data() + digits.size() || size < 1 || size > most) {
      error = "the size of " + std::string(entry.name) + " must be a whole number from 1 to " +
              std::to_string(most);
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

// Looks only at the shape and not at whether the type exists: "a:strng(10)" has it, while "12:30"
// has no letters after the colon and ":integer" has no name before it.
bool HasTypeShape(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view type = text.substr(colon + 1);
  std::size_t letters = 0;
  while (letters < type.size() && ((type[letters] >= 'a' && type[letters] <= 'z') ||
                                   (type[letters] >= 'A' && type[letters] <= 'Z'))) {
    ++letters;
  }
  if (letters == 0) return false;
  const std::string_view rest = type.substr(letters);
  return rest.empty() || (rest.front() == '(' && rest.back() == ')');
}

CsvColumn ParseCsvName(std::string_view text) {
  CsvColumn column;
  column.utf8Name = std::string(text);
  if (column.utf8Name.empty()) throw std::invalid_argument("a field name is empty");
  // Tested before the conversion, so that broken UTF-8 gets its own message and not the one about
  // code page 950.
  if (!IsValidUtf8(column.utf8Name)) {
    throw std::invalid_argument("a field name is not valid UTF-8");
  }
  if (!core::TryFromUtf8(column.utf8Name, column.name)) {
    throw std::invalid_argument("the field name \"" + column.utf8Name +
                                "\" is not UTF-8 text that code page 950 can hold");
  }
  // The limit applies to the converted name: 512 Chinese characters of two bytes each just fit,
  // although their UTF-8 text is longer than 1024 bytes.
  if (column.name.size() > kMaxNameSize) {
    throw std::invalid_argument("a field name is longer than " + std::to_string(kMaxNameSize) +
                                " bytes");
  }
  return column;
}

CsvColumn ParseCsvColumn(std::string_view text) {
  // Splitting at the last colon lets a name hold colons: "a:b:integer" is the field "a:b".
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

namespace {

// A name that ParseSchema could not read back unquoted.
bool NeedsQuotes(std::string_view name) {
  // Unquoted, a comma would end the entry and a colon could start a type. An opening parenthesis
  // would hide the comma after it from ReadSchemaEntry, which would then swallow the next entry.
  return name.find_first_of(",:()\"") != std::string_view::npos;
}

struct SchemaEntry {
  std::string name;
  std::optional<std::string> type;  // none: chosen from the values
  // Tells a text that ends from one that ends in a comma: "a," still has a second entry, which is
  // empty and refused for its empty name.
  bool commaAfter = false;
};

// The entry of a --schema text at `pos`: a name, in double quotes or up to
// the last colon, and the type after its colon, if any. Leaves `pos` after
// the comma that ends it.
SchemaEntry ReadSchemaEntry(std::string_view text, std::size_t& pos) {
  SchemaEntry entry;
  // A quote has this meaning only as the first character; further on in an unquoted name it is an
  // ordinary one.
  const bool quoted = pos < text.size() && text[pos] == '"';
  if (quoted) {
    for (++pos;; ++pos) {
      if (pos >= text.size()) throw std::invalid_argument("a quoted name is not closed");
      if (text[pos] != '"') {
        entry.name += text[pos];
      } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
        entry.name += '"';
        ++pos;
      } else {
        break;
      }
    }
    ++pos;  // the closing quote
    if (pos < text.size() && text[pos] != ',' && text[pos] != ':') {
      throw std::invalid_argument("a quoted name must be followed by :type or a comma");
    }
  }
  const std::size_t start = pos;
  int depth = 0;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '(') ++depth;
    // The depth never goes below zero; otherwise a stray closing parenthesis would keep the next
    // comma from ending the entry.
    if (text[pos] == ')' && depth > 0) --depth;
    if (text[pos] == ',' && depth == 0) break;
  }
  const std::string_view rest = text.substr(start, pos - start);
  entry.commaAfter = pos < text.size();
  if (entry.commaAfter) ++pos;
  if (quoted) {
    // After a quoted name the rest is empty or starts with the colon, as checked above. A colon
    // with nothing after it gives an empty type, which is refused as unknown, and not a missing
    // one.
    if (!rest.empty()) entry.type = std::string(rest.substr(1));  // after the colon
    return entry;
  }
  const std::size_t colon = rest.rfind(':');
  entry.name = std::string(rest.substr(0, colon));
  if (colon != std::string_view::npos) entry.type = std::string(rest.substr(colon + 1));
  return entry;
}

}  // namespace

std::vector<CsvColumn> ParseSchema(std::string_view text) {
  std::vector<CsvColumn> columns;
  std::unordered_set<std::string> names;
  std::size_t pos = 0;
  // `pos` carries the place from one entry to the next. The body runs at least once, so an empty
  // text is refused as an entry with an empty name.
  for (bool more = true; more;) {
    try {
      const SchemaEntry entry = ReadSchemaEntry(text, pos);
      more = entry.commaAfter;
      CsvColumn column = ParseCsvName(entry.name);
      if (entry.type) {
        std::string error;
        const std::optional<ColumnType> type = ParseColumnType(*entry.type, error);
        if (!type) {
          // An unquoted "a:b" is read as the name "a" with the type "b", so the message also says
          // how to write such a name.
          if (error.starts_with("unknown type")) {
            error += "; a name with a colon is written in double quotes, as in \"a:b\"";
          }
          throw std::invalid_argument(error);
        }
        column.type = type->type;
        column.size = type->size;
        column.textForm = type->textForm;
      }
      columns.push_back(std::move(column));
    } catch (const std::invalid_argument& e) {
      // The faulty entry has not been added yet: with one column read, the failure is in entry 2.
      throw UsageError("--schema entry " + std::to_string(columns.size() + 1) + ": " + e.what());
    }
    // The names are compared folded, so two that differ only in ASCII letter case count as the
    // same field.
    if (!names.insert(core::FoldedName(columns.back().name.view())).second) {
      throw UsageError("--schema names the field \"" + columns.back().utf8Name + "\" twice");
    }
  }
  return columns;
}

std::string SchemaText(const std::vector<CsvColumn>& columns) {
  std::string text;
  for (const CsvColumn& column : columns) {
    if (!text.empty()) text += ',';
    if (NeedsQuotes(column.utf8Name)) {
      text += '"';
      for (const char c : column.utf8Name) {
        // Doubles each quote, as ReadSchemaEntry expects: a"b is written as "a""b".
        if (c == '"') text += '"';
        text += c;
      }
      text += '"';
    } else {
      text += column.utf8Name;
    }
    // A column of unknown type is written as its name alone, which ParseSchema reads back as a
    // type still to be chosen.
    if (column.type != TFieldType::ftUnknown) text += ":" + ColumnTypeText(column);
  }
  return text;
}

}  // namespace cdstool
