#include "slot_checks.h"

#include <string>

#include "binary_read_util.h"
#include "value_meaning.h"

namespace engine {

using binary_read::FieldWhere;
using binary_read::Num;

namespace {

bool AnyAbove(const uint8_t* bytes, uint64_t count, uint8_t most) {
  uint8_t above = 0;
  for (uint64_t i = 0; i < count; ++i) above |= static_cast<uint8_t>(bytes[i] > most);
  return above != 0;
}

bool AllDateTimes(const uint8_t* slots, uint64_t count) {
  bool all = true;
  for (uint64_t i = 0; i < count; ++i) all &= IsDateTime(Load<double>(slots + i * 8));
  return all;
}

}  // namespace

Status CheckSlots(const Column& column, size_t f, const uint8_t* slots, uint64_t first,
                  uint64_t count) {
  const FieldDef& def = column.def();
  auto bad = [&](uint64_t i, const std::string& what) {
    return Status::Corruption(FieldWhere(def, f) + " row " + Num(first + i + 1) + ": " + what);
  };
  switch (def.type) {
    case CDS_FT_BOOLEAN:
      // A loop without an exit first, which the compiler vectorizes; the
      // row is looked for only when there is one.
      if (!AnyAbove(slots, count, 1)) break;
      for (uint64_t i = 0; i < count; ++i) {
        if (slots[i] > 1) return bad(i, "boolean byte " + Num(slots[i]) + " (must be 0 or 1)");
      }
      break;
    case CDS_FT_DATETIME:
      // Nulls may hold anything, so a value out of range is looked at row
      // by row only when the piece has one.
      if (AllDateTimes(slots, count)) break;
      for (uint64_t i = 0; i < count; ++i) {
        const double v = Load<double>(slots + i * 8);
        if (!IsDateTime(v) && !column.IsNull(static_cast<uint32_t>(first + i))) {
          return bad(i, NotADateTime(v));
        }
      }
      break;
    case CDS_FT_DATE:
    case CDS_FT_TIME: {
      const int32_t lo = def.type == CDS_FT_DATE ? 1 : 0;
      const int32_t hi = def.type == CDS_FT_DATE ? 3652059 : 86399999;
      for (uint64_t i = 0; i < count; ++i) {
        const int32_t v = Load<int32_t>(slots + i * 4);
        if ((v < lo || v > hi) && !column.IsNull(static_cast<uint32_t>(first + i))) {
          return bad(i, "value " + std::to_string(v) + " is out of range");
        }
      }
      break;
    }
    default:
      break;
  }
  return Status::OK();
}

}  // namespace engine
