#pragma once
// FieldView: a field's value as a bulk read gives it (TClientDataSet's
// ReadFieldValues). Kinds and members as FieldValue's, except that the
// bytes are not copied: they lie in the dataset's own storage and stay
// valid until the dataset next changes (a post, a delete, a new order, a
// close), so that a column of values costs no allocation.

#include <cstdint>
#include <string_view>

#include "data/FieldValue.h"

namespace data {

struct FieldView {
  FieldValue::Kind kind = FieldValue::kNull;
  std::int64_t i = 0;      // kInteger: integers, dates, times, booleans (0/1)
  double d = 0;            // kFloat: floats, currency, date-times
  std::string_view bytes;  // kBytes: strings (code page 950 or UTF-16LE), memos, blobs
};

}  // namespace data
