#pragma once
// A record's values as changes and diff show and compare them: the text of
// a value as export writes it, the order of two key values as the engine's
// ordering has it, and exact equality.

#include <optional>
#include <string>
#include <vector>

#include "csv/Schema.h"
#include "data/FieldValue.h"
#include "data/TClientDataSet.h"

namespace cdstool {

// A value's text as export writes it (UTF-8); nullopt for a null. `exact`
// is set to false when the text does not read back as the value (a string
// whose bytes are not all code page 950 text), so that a caller can give
// the bytes too. Throws ToolError naming the field for a value export
// cannot write.
std::optional<std::string> ValueText(const CsvColumn& column, const data::FieldValue& value,
                                     bool* exact = nullptr);

// "name=text" for each field, ", "-separated, "null" for a null.
std::string RecordText(const std::vector<CsvColumn>& columns,
                       const std::vector<data::FieldValue>& values);

// Negative, zero or positive as `a` sorts before, with or after `b`: nulls
// first, numbers in their order, bytes as unsigned values.
int CompareValues(const data::FieldValue& a, const data::FieldValue& b);
// The same kind and the same value (floats by their bits).
bool SameValue(const data::FieldValue& a, const data::FieldValue& b);

// The index of the field `name` of `dataSet`; UsageError when there is none.
int KeyField(const data::TClientDataSet& dataSet, const std::string& name, const std::string& file);

}  // namespace cdstool
