#include "slot_checks.h"

#include <string>

#include "binary_read_util.h"
#include "value_meaning.h"

namespace engine {

using binary_read::FieldWhere;
using binary_read::Num;

Status CheckSlots(const Column& column, size_t f, const uint8_t* slots, uint64_t first,
                  uint64_t count) {
  const FieldDef& def = column.def();
  auto bad = [&](uint64_t i, const std::string& what) {
    return Status::Corruption(FieldWhere(def, f) + " row " + Num(first + i + 1) + ": " + what);
  };
  switch (def.type) {
    case CDS_FT_BOOLEAN:
      for (uint64_t i = 0; i < count; ++i) {
        if (slots[i] > 1) return bad(i, "boolean byte " + Num(slots[i]) + " (must be 0 or 1)");
      }
      break;
    case CDS_FT_DATETIME:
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
