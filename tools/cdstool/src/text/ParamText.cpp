/*
 * Turns command-line text into typed parameter values and such values back into text for display.
 * The value half that SplitAssignment cuts off is in the form ParseParamValue reads.
 * ParamValueText is not its inverse: the quotes it adds would be read back as part of the text.
 */
#include "text/ParamText.h"

#include <charconv>

#include "ToolError.h"
#include "core/TextRules.h"
#include "text/NumberText.h"
#include "text/Utf8Text.h"

namespace cdstool {

ParamValue ParseParamValue(std::string_view text) {
  ParamValue value;
  if (text.empty()) return value;
  if (core::SameName(text, "true") || core::SameName(text, "false")) {
    value.kind = ParamValue::kInteger;
    value.integer = core::SameName(text, "true") ? 1 : 0;
    return value;
  }
  const char* end = text.data() + text.size();
  // The whole text must be consumed, so 12abc falls through to text; an integer too large for the
  // field fails here and is tried as a float.
  if (const auto r = std::from_chars(text.data(), end, value.integer);
      r.ec == std::errc() && r.ptr == end) {
    value.kind = ParamValue::kInteger;
    return value;
  }
  if (const auto r = std::from_chars(text.data(), end, value.real);
      r.ec == std::errc() && r.ptr == end) {
    value.kind = ParamValue::kFloat;
    return value;
  }
  value.kind = ParamValue::kText;
  if (!IsValidUtf8(text) || !core::TryFromUtf8(text, value.text)) {
    throw UsageError("the value \"" + std::string(IsValidUtf8(text) ? text : "(not UTF-8)") +
                     "\" has a character that code page 950 cannot hold");
  }
  return value;
}

std::string ParamValueText(const ParamValue& value) {
  switch (value.kind) {
    case ParamValue::kNull:
      return "null";
    case ParamValue::kInteger:
      return std::to_string(value.integer);
    case ParamValue::kFloat:
      return FormatDouble(value.real);
    case ParamValue::kText: {
      std::string text = "\"";
      for (const char c : Utf8(value.text)) {
        if (c == '"') text += '"';
        text += c;
      }
      return text + "\"";
    }
  }
  return "null";
}

void SplitAssignment(std::string_view text, std::string& name, std::string& value) {
  const std::size_t equals = text.find('=');
  // Only the first sign splits: a=b=c gives a and b=c, while a= gives an empty value, which
  // ParseParamValue reads as null.
  if (equals == std::string_view::npos || equals == 0) {
    throw UsageError("\"" + std::string(text) + "\" is not NAME=VALUE");
  }
  name = std::string(text.substr(0, equals));
  value = std::string(text.substr(equals + 1));
}

}  // namespace cdstool
