#pragma once
// What each field type is made of: its value kind, the width of its slot in
// a column, and its name in the XML form.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cdsengine.h"
#include "status.h"

namespace engine {

struct FieldDef {
  std::string name;
  // The type as given, which may be no type at all; `type` is set from it
  // once CheckFieldDef has passed it.
  uint32_t raw_type = CDS_FT_INT32;
  cds_field_type type = CDS_FT_INT32;
  uint32_t size = 0;
  uint32_t precision = 0;
  uint32_t flags = 0;
};

inline constexpr uint32_t kKnownFieldFlags =
    CDS_FIELD_REQUIRED | CDS_FIELD_READONLY | CDS_FIELD_HIDDEN;

bool IsKnownType(uint32_t type);
// Memo and blob values live in a heap beside the column, with spans to them.
bool IsVariable(cds_field_type type);
bool IsStringLike(cds_field_type type);  // string, wide string, memo, blob
// String and wide string: values of at most the field's size, whose column
// slots hold a packed reference into the column's heap (TextRef).
bool IsSizedString(cds_field_type type);
// A string length counts bytes, a wide string's UTF-16 code units: bytes
// are the length shifted left by this.
unsigned StringUnitShift(cds_field_type type);
cds_value_kind KindOf(cds_field_type type);
// Bytes of one fixed-width slot in a packet of version 1 (the u16 length
// included for strings); 0 for memo and blob.
uint32_t SlotWidth(cds_field_type type, uint32_t size);
// The type's name in the XML form ("int32", "string", ...).
std::string_view TypeName(cds_field_type type);
bool TypeFromName(std::string_view name, cds_field_type* type);

// A date is a day number, 1 for 0001-01-01 to kMaxDay for 9999-12-31; a
// time is milliseconds since midnight.
inline constexpr int32_t kMinDay = 1;
inline constexpr int32_t kMaxDay = 3652059;
inline constexpr int32_t kMillisecondsPerDay = 86400000;

// Checks that a field, parameter or property name has 1 to kMaxNameSize
// bytes, the limit every reader enforces; `where` names its owner ("field 3",
// "property 2").
Status CheckNameSize(size_t size, const std::string& where, bool corruption);

// Checks a field's description: a known type, known flags, a name of 1 to
// kMaxNameSize bytes, and a size that fits the type. `where` names the
// field in the message ("field 3"). Sets def.type from def.raw_type.
Status CheckFieldDef(FieldDef& def, const std::string& where, bool corruption);

// The form of a field name under which two names are the same name: ASCII
// letters fold to lower case, the two bytes of a double-byte character (a
// lead byte 0x81-0xFE and the byte after it) stay as they are, the locale is
// never consulted. The layers above keep the same rule as core::SameName
// (core/src/TextRules.cpp); one table of cases runs against both.
std::string FoldedName(std::string_view name);

// The numeric value of an enum member of a caller's struct, read without
// assuming it is one of the enum's values.
template <typename E>
uint32_t RawEnum(const E& e) {
  static_assert(sizeof(E) == sizeof(uint32_t));
  uint32_t raw;
  std::memcpy(&raw, &e, sizeof raw);
  return raw;
}

}  // namespace engine
