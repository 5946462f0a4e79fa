#pragma once
// Parameter and property values as the command line writes them, and as
// info shows them.

#include <string>
#include <string_view>

#include "data/TClientDataSet.h"

namespace cdstool {

using ParamValue = data::TClientDataSet::ParamValue;

// NAME=VALUE values: the empty text is a null (which removes the entry);
// true and false are the integers 1 and 0, the form the engine gives
// booleans; a whole number is an integer, another number a float; anything
// else is text (UTF-8, stored in code page 950). Throws UsageError for text
// that code page 950 cannot hold.
ParamValue ParseParamValue(std::string_view text);

// 42, 0.5, "text" (UTF-8, quotes doubled), or null.
std::string ParamValueText(const ParamValue& value);

// Splits "NAME=VALUE" at the first "="; throws UsageError without one or
// with an empty name.
void SplitAssignment(std::string_view text, std::string& name, std::string& value);

}  // namespace cdstool
