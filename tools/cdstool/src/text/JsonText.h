#pragma once
// The JSON that --json prints, made with a JSON library so that it is
// always valid: one object on one line. Texts are UTF-8; a byte that is not
// part of valid UTF-8 (a file name in another encoding) is written as
// U+FFFD, and a file name with such bytes also gets its exact bytes in hex
// under the key NAME_bytes ("file_bytes"), so that nothing is lost.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "text/ParamText.h"

namespace cdstool {

// Members keep the order they were added in.
using Json = nlohmann::ordered_json;

// A parameter or property value: null, a number, or a string (text, and a
// float that JSON cannot write, such as "inf").
Json JsonValue(const ParamValue& value);

// Bytes as --json gives them where a text cannot: lower-case hex digits,
// two a byte, nothing between them.
std::string JsonHex(std::string_view bytes);

// Adds `key`: `name`, and `key`_bytes when `name` is not valid UTF-8.
void AddJsonName(Json& object, const std::string& key, const std::string& name);

// The value as one line of JSON and a newline.
std::string JsonLine(const Json& value);

}  // namespace cdstool
