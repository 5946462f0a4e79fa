#pragma once
// Reading the XML form's attributes and values. Each function returns false
// and leaves the reason in *error when what it reads is missing or bad.

#include <cstdint>
#include <string>

#include "column.h"
#include "properties.h"

namespace engine::xml {

const char* FindAttr(const char** attrs, const char* name);
// A byte text given as name="text" or namehex="hexadecimal".
bool BytesAttr(const char** attrs, const std::string& name, std::string* out, std::string* error);
bool NumberAttr(const char** attrs, const char* name, int64_t lo, int64_t hi, int64_t* out,
                std::string* error);
// A parameter or property: name, kind and value.
bool PropertyAttrs(const char** attrs, Property* p, std::string* error);

// The text of a <v> element (hexadecimal already decoded when `hex`) as a
// value of `column`'s type, checked against the field's limits. The error
// text starts with what a row and field position can precede.
bool ValueFromText(const Column& column, const std::string& text, bool hex, OwnedValue* v,
                   std::string* error);

}  // namespace engine::xml
