/*
 * Turns field values into text and compares them, for the listing of changes and for diff. There
 * are two comparisons with different aims: CompareValues gives the order that pairs records by
 * key, while SameValue decides whether a field counts as changed. They can disagree, so one must
 * not stand in for the other.
 */
#include "changes/RecordValues.h"

#include <cstring>

#include "ToolError.h"
#include "csv/CellValue.h"
#include "text/Utf8Text.h"

namespace cdstool {

std::optional<std::string> ValueText(const CsvColumn& column, const data::FieldValue& value,
                                     bool* exact) {
  // Set before the switch, so that a null, which returns early, also counts as exact.
  if (exact != nullptr) *exact = true;
  CellValue cell;
  switch (value.kind) {
    case data::FieldValue::kNull:
      return std::nullopt;
    case data::FieldValue::kInteger:
      // A boolean is held as an integer, and any nonzero value is taken as true.
      if (column.type == data::TFieldType::ftBoolean) {
        cell.kind = CellValue::kBoolean;
        cell.boolean = value.i != 0;
      } else {
        cell.kind = CellValue::kInteger;
        cell.integer = value.i;
      }
      break;
    case data::FieldValue::kFloat:
      cell.kind = CellValue::kFloat;
      cell.real = value.d;
      break;
    case data::FieldValue::kBytes:
      cell.kind = CellValue::kBytes;
      cell.bytes = value.bytes;
      break;
  }
  std::string text;
  try {
    const bool same = FormatCell(column, cell, text);
    if (exact != nullptr) *exact = same;
  } catch (const ValueError& error) {
    // Rethrown with the field's name, which the formatting error is not relied on to give.
    throw ToolError("field " + column.utf8Name + ": " + error.what());
  }
  return text;
}

std::string RecordText(const std::vector<CsvColumn>& columns,
                       const std::vector<data::FieldValue>& values) {
  std::string out;
  for (std::size_t f = 0; f < columns.size() && f < values.size(); ++f) {
    if (f > 0) out += ", ";
    out += columns[f].utf8Name + "=" + ValueText(columns[f], values[f]).value_or("null");
  }
  return out;
}

int CompareValues(const data::FieldValue& a, const data::FieldValue& b) {
  // A null sorts before anything else. Two values of different kinds, neither of them null,
  // compare as equal.
  if (a.kind != b.kind) return a.kind == data::FieldValue::kNull ? -1 : (b.IsNull() ? 1 : 0);
  switch (a.kind) {
    case data::FieldValue::kNull:
      return 0;
    case data::FieldValue::kInteger:
      return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    case data::FieldValue::kFloat:
      // A NaN is neither less nor greater, so it comes out equal to any number here.
      return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
    case data::FieldValue::kBytes:
      return a.bytes.compare(b.bytes);
  }
  return 0;
}

bool SameValue(const data::FieldValue& a, const data::FieldValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case data::FieldValue::kNull:
      return true;
    case data::FieldValue::kInteger:
      return a.i == b.i;
    case data::FieldValue::kFloat:
      // Compares the bits, so 0.0 and -0.0 count as different and a NaN equals one with the same
      // bits, unlike in CompareValues.
      return std::memcmp(&a.d, &b.d, sizeof a.d) == 0;
    case data::FieldValue::kBytes:
      return a.bytes == b.bytes;
  }
  return false;
}

int KeyField(const data::TClientDataSet& dataSet, const std::string& name,
             const std::string& file) {
  core::String cp950;
  // The lookup takes code page 950 text; a name that cannot be converted to it is reported as a
  // missing field. The file argument serves only the message.
  const data::TField* field = core::TryFromUtf8(name, cp950) ? dataSet.FindField(cp950) : nullptr;
  if (field == nullptr) throw UsageError(file + " has no field named \"" + name + "\"");
  return field->Index();
}

}  // namespace cdstool
