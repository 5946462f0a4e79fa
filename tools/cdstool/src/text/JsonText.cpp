#include "text/JsonText.h"

#include <cmath>
#include <cstdio>

#include "text/Utf8Text.h"

namespace cdstool {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonValue(const ParamValue& value) {
  // Null, integers and finite floats are written as their text form.
  if (value.kind == ParamValue::kText) return JsonString(Utf8(value.text));
  if (value.kind == ParamValue::kFloat && !std::isfinite(value.real))
    return JsonString(ParamValueText(value));
  return ParamValueText(value);
}

}  // namespace cdstool
