#pragma once
// Small text helpers the field classes share, and the number parsing that
// both the fields' text input and TField::AsInteger/AsFloat use. None of it
// consults the process's locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/TextRules.h"

namespace data {

using core::TrimBlanks;

inline std::string DecimalText(std::int64_t value) { return std::to_string(value); }

enum class NumberText { kOk, kMalformed, kOutOfRange };

// A whole number in decimal digits with an optional sign, blanks at either
// end allowed: kOutOfRange when it does not fit in 64 bits.
NumberText ParseWholeNumber(std::string_view text, std::int64_t& value);

// A finite decimal number with "." as the separator and an optional sign and
// exponent, blanks at either end allowed; "nan" and "inf" are refused.
bool ParseDecimal(std::string_view text, double& value);

}  // namespace data
