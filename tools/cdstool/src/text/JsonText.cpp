/*
 * Turns parameter values and names into JSON values and prints them as single lines, with
 * fallbacks for what JSON cannot hold.
 */
#include "text/JsonText.h"

#include <cmath>

#include "text/Utf8Text.h"

namespace cdstool {

Json JsonValue(const ParamValue& value) {
  switch (value.kind) {
    case ParamValue::kText:
      return Utf8(value.text);
    case ParamValue::kInteger:
      return value.integer;
    case ParamValue::kFloat:
      if (!std::isfinite(value.real)) return ParamValueText(value);
      return value.real;
    case ParamValue::kNull:
      break;
  }
  return nullptr;
}

std::string JsonHex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kHex[static_cast<unsigned char>(c) >> 4];
    hex += kHex[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

void AddJsonName(Json& object, const std::string& key, const std::string& name) {
  object[key] = name;
  // The hex is made from the name as given; `object` also keeps those raw bytes until JsonLine
  // replaces the invalid ones.
  if (!IsValidUtf8(name)) object[key + "_bytes"] = JsonHex(name);
}

std::string JsonLine(const Json& value) {
  // Without replace, dump throws on invalid UTF-8.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace cdstool
