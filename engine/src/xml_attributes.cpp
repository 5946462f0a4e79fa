/*
 * Reads typed values out of expat's attribute arrays and element text. An attribute array is flat
 * (name, value, name, value) and ends with a null pointer. FindAttr does the lookup for the byte,
 * number and property readers, while ValueFromText converts by column type and leaves the limits
 * to the column. An output may already be written when a later check fails, so it counts only
 * after true.
 */
#include "xml_attributes.h"

#include <cstring>

#include "packet_format.h"
#include "xml_text.h"

namespace engine::xml {

const char* FindAttr(const char** attrs, const char* name) {
  for (size_t i = 0; attrs[i] != nullptr; i += 2) {
    if (std::strcmp(attrs[i], name) == 0) return attrs[i + 1];
  }
  return nullptr;
}

bool BytesAttr(const char** attrs, const std::string& name, std::string* out, std::string* error) {
  if (const char* plain = FindAttr(attrs, name.c_str())) {
    *out = plain;
    return true;
  }
  // The plain form wins when both are present. For the name "value" the other form is "valuehex".
  if (const char* hex = FindAttr(attrs, (name + "hex").c_str())) {
    if (DecodeHex(hex, out)) return true;
    *error = "attribute " + name + "hex is not hexadecimal";
    return false;
  }
  *error = "attribute " + name + " is missing";
  return false;
}

bool NumberAttr(const char** attrs, const char* name, int64_t lo, int64_t hi, int64_t* out,
                std::string* error) {
  const char* text = FindAttr(attrs, name);
  if (text == nullptr) {
    *error = std::string("attribute ") + name + " is missing";
    return false;
  }
  // The range test reads *out, so it must follow a successful parse. Both bounds are included, and
  // with lo above hi every number is refused.
  if (!ParseInt(text, out) || *out < lo || *out > hi) {
    *error = std::string("attribute ") + name + " has the bad value '" + text + "'";
    return false;
  }
  return true;
}

bool PropertyAttrs(const char** attrs, Property* p, std::string* error) {
  if (!BytesAttr(attrs, "name", &p->name, error)) return false;
  // The size is that of the decoded bytes, so a name given in hexadecimal is not charged twice.
  if (p->name.empty() || p->name.size() > format::kMaxNameSize) {
    *error = "a property name must have 1 to " + std::to_string(format::kMaxNameSize) + " bytes";
    return false;
  }
  const char* kind = FindAttr(attrs, "kind");
  const std::string k = kind ? kind : "";
  if (k == "bytes") {
    p->value.kind = CDS_VK_BYTES;
    return BytesAttr(attrs, "value", &p->value.bytes, error);
  }
  if (k != "int" && k != "double") {
    *error = "property kind '" + k + "' is unknown";
    return false;
  }
  const char* value = FindAttr(attrs, "value");
  if (value == nullptr) {
    *error = "attribute value is missing";
    return false;
  }
  p->value.kind = k == "int" ? CDS_VK_INT : CDS_VK_DOUBLE;
  if (k == "int" ? ParseInt(value, &p->value.i) : ParseDouble(value, &p->value.d)) return true;
  *error = std::string("property value '") + value + "' is not a number";
  return false;
}

bool ValueFromText(const Column& column, const std::string& text, bool hex, OwnedValue* v,
                   std::string* error) {
  const cds_field_type type = column.type();
  bool ok = true;
  if (IsStringLike(type)) {
    v->kind = CDS_VK_BYTES;
    // Wide text arrives as UTF-8 and is converted. Decoded hexadecimal is taken as the UTF-16LE
    // bytes themselves.
    if (type == CDS_FT_WIDESTRING && !hex) {
      ok = Utf8ToWide(text, &v->bytes);
      if (!ok) *error = " is not valid text";
    } else {
      v->bytes = text;
    }
  } else if (type == CDS_FT_BOOLEAN) {
    v->kind = CDS_VK_INT;
    // Just these two spellings pass; "1" or "True" is refused.
    ok = text == "true" || text == "false";
    v->i = text == "true";
    if (!ok) *error = " '" + text + "' is not true or false";
  } else if (KindOf(type) == CDS_VK_DOUBLE) {
    v->kind = CDS_VK_DOUBLE;
    ok = ParseDouble(text, &v->d);
    if (!ok) *error = " '" + text + "' is not a number";
  } else {
    v->kind = CDS_VK_INT;
    ok = ParseInt(text, &v->i);
    if (!ok) *error = " '" + text + "' is not a whole number";
  }
  if (!ok) return false;
  // The setters' checks, which also refuse what has no meaning in the
  // type, as the binary reader does.
  Status s = column.Check(v->View());
  if (!s.ok()) {
    *error = ": " + s.message();
    return false;
  }
  return true;
}

}  // namespace engine::xml
