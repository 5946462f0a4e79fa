#pragma once
// Pieces of the JSON that --json prints.

#include <string>

#include "text/ParamText.h"

namespace cdstool {

// A JSON string of UTF-8 text, quotes, backslashes and control characters
// escaped.
std::string JsonString(const std::string& text);

// A parameter or property value: null, a number, or a string (text, and a
// float that JSON cannot write, such as "inf").
std::string JsonValue(const ParamValue& value);

}  // namespace cdstool
