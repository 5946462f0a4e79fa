#pragma once
// FieldValue: one field's value as the dataset layer holds it between the
// engine and the field objects (an edit buffer entry, a value read from a
// record). Internal to the data layer; controls use TField's text members.

#include <cstdint>
#include <string>

namespace data {

struct FieldValue {
  enum Kind { kNull, kInt, kDouble, kBytes };
  Kind kind = kNull;
  std::int64_t i = 0;  // kInt: integers, dates, times, booleans (0/1)
  double d = 0;        // kDouble: floats, currency, date-times
  std::string bytes;   // kBytes: strings (code page 950 or UTF-16LE), memos, blobs

  bool IsNull() const { return kind == kNull; }
  static FieldValue Null() { return {}; }
  static FieldValue Int(std::int64_t v) { return {kInt, v, 0, {}}; }
  static FieldValue Double(double v) { return {kDouble, 0, v, {}}; }
  static FieldValue Bytes(std::string v) { return {kBytes, 0, 0, std::move(v)}; }
};

}  // namespace data
