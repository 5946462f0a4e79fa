/*
 * Answers what a field type is made of through small switches and one name table, and decides
 * whether a field's description is acceptable. CheckFieldDef has to pass a description before its
 * type member is relied on, because that member is set there from the raw number. The corruption
 * flag changes only the kind of error, not the rules, so one set of checks serves both packet data
 * and a caller's arguments. Name folding stands apart and produces a key for comparing field
 * names.
 */
#include "field_types.h"

#include "packet_format.h"

namespace engine {
namespace {

// Indexed by the type's number, so the names must stay in the enum's order. The empty entry fills
// index 0, which TypeFromName does not search.
constexpr std::string_view kTypeNames[] = {
    "",     "string", "widestring", "int16", "int32", "int64",    "uint16", "autoinc",
    "bool", "float",  "currency",   "date",  "time",  "datetime", "memo",   "blob"};

}  // namespace

bool IsKnownType(uint32_t type) { return type >= CDS_FT_STRING && type <= CDS_FT_BLOB; }

bool IsVariable(cds_field_type type) { return type == CDS_FT_MEMO || type == CDS_FT_BLOB; }

bool IsStringLike(cds_field_type type) {
  return type == CDS_FT_STRING || type == CDS_FT_WIDESTRING || IsVariable(type);
}

bool IsSizedString(cds_field_type type) {
  return type == CDS_FT_STRING || type == CDS_FT_WIDESTRING;
}

unsigned StringUnitShift(cds_field_type type) { return type == CDS_FT_WIDESTRING ? 1 : 0; }

cds_value_kind KindOf(cds_field_type type) {
  switch (type) {
    case CDS_FT_FLOAT:
    case CDS_FT_CURRENCY:
    case CDS_FT_DATETIME:
      return CDS_VK_DOUBLE;
    case CDS_FT_STRING:
    case CDS_FT_WIDESTRING:
    case CDS_FT_MEMO:
    case CDS_FT_BLOB:
      return CDS_VK_BYTES;
    // Integers, dates, times and booleans end here, and so would a number that is no type.
    default:
      return CDS_VK_INT;
  }
}

uint32_t SlotWidth(cds_field_type type, uint32_t size) {
  switch (type) {
    case CDS_FT_STRING:
      return static_cast<uint32_t>(format::kStringLengthSize) + size;
    case CDS_FT_WIDESTRING:
      // The size counts UTF-16 units of two bytes: size 10 with a two-byte length gives a slot of
      // 22 bytes.
      return static_cast<uint32_t>(format::kStringLengthSize) + 2 * size;
    case CDS_FT_INT16:
    case CDS_FT_UINT16:
      return 2;
    case CDS_FT_INT32:
    case CDS_FT_AUTOINC:
    case CDS_FT_DATE:
    case CDS_FT_TIME:
      return 4;
    case CDS_FT_INT64:
    case CDS_FT_FLOAT:
    case CDS_FT_CURRENCY:
    case CDS_FT_DATETIME:
      return 8;
    case CDS_FT_BOOLEAN:
      return 1;
    case CDS_FT_MEMO:
    case CDS_FT_BLOB:
      return 0;
  }
  return 0;
}

std::string_view TypeName(cds_field_type type) {
  return IsKnownType(type) ? kTypeNames[type] : std::string_view("unknown");
}

bool TypeFromName(std::string_view name, cds_field_type* type) {
  for (uint32_t t = CDS_FT_STRING; t <= CDS_FT_BLOB; ++t) {
    if (kTypeNames[t] == name) {
      *type = static_cast<cds_field_type>(t);
      return true;
    }
  }
  return false;
}

Status CheckNameSize(size_t size, const std::string& where, bool corruption) {
  if (size != 0 && size <= format::kMaxNameSize) return Status::OK();
  const std::string text = where + " has a name of " + std::to_string(size) + " bytes (1 to " +
                           std::to_string(format::kMaxNameSize) + " allowed)";
  return corruption ? Status::Corruption(text) : Status::InvalidArgument(text);
}

Status CheckFieldDef(FieldDef& def, const std::string& where, bool corruption) {
  auto fail = [&](const std::string& what) {
    return corruption ? Status::Corruption(where + " " + what)
                      : Status::InvalidArgument(where + " " + what);
  };
  // Comes first because the size checks below branch on def.type, which is only meaningful once
  // the raw number is known to be a type.
  if (!IsKnownType(def.raw_type)) return fail("has unknown type " + std::to_string(def.raw_type));
  def.type = static_cast<cds_field_type>(def.raw_type);
  CDS_RETURN_IF_ERROR(CheckNameSize(def.name.size(), where, corruption));
  if ((def.flags & ~kKnownFieldFlags) != 0) {
    return fail("has unknown flags " + std::to_string(def.flags));
  }
  if (def.type == CDS_FT_STRING && (def.size == 0 || def.size > format::kMaxStringSize)) {
    return fail("is a string of size " + std::to_string(def.size) + " (1 to " +
                std::to_string(format::kMaxStringSize) + " allowed)");
  }
  if (def.type == CDS_FT_WIDESTRING && (def.size == 0 || def.size > format::kMaxWideStringSize)) {
    return fail("is a wide string of size " + std::to_string(def.size) + " (1 to " +
                std::to_string(format::kMaxWideStringSize) + " allowed)");
  }
  // Memo and blob count as string-like, so they may carry a size, and no limit is put on it here.
  if (!IsStringLike(def.type) && def.size != 0) {
    return fail("of type " + std::string(TypeName(def.type)) + " has size " +
                std::to_string(def.size) + " (must be 0)");
  }
  return Status::OK();
}

// The engine's copy of core::SameName (core/src/TextRules.cpp), as a key.
std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (size_t i = 0; i < folded.size(); ++i) {
    // Plain char may be signed, and a lead byte would then be negative and fail the range test
    // below.
    const unsigned char byte = static_cast<unsigned char>(folded[i]);
    if (byte >= 0x81 && byte <= 0xFE) {
      // For the bytes 0x83 0x41 the second stays 0x41 although alone it would fold to 0x61. A lead
      // byte at the very end just ends the loop.
      ++i;  // the byte after a lead byte is kept as it is, even a letter
    } else if (byte >= 'A' && byte <= 'Z') {
      folded[i] = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return folded;
}

}  // namespace engine
