#pragma once
// FieldValue: one field's value in the form the engine stores it, as the
// dataset layer holds it between the engine and the field objects (an edit
// buffer entry, a value read from a record). Outside the data layer it
// appears in TField::AsValue and SetAsValue, for callers that move values
// without their text (the tool's CSV and SQLite cells), and in the record
// interface TDataSet's subclasses implement; controls use TField's text
// members. The kinds are spelled as in TClientDataSet's ParamValue and the
// tool's CellValue: kInteger, kFloat, and kBytes for raw bytes (a
// parameter's kText is decoded text).

#include <cstdint>
#include <string>

namespace data {

struct FieldValue {
  enum Kind { kNull, kInteger, kFloat, kBytes };
  Kind kind = kNull;
  std::int64_t i = 0;  // kInteger: integers, dates, times, booleans (0/1)
  double d = 0;        // kFloat: floats, currency, date-times
  std::string bytes;   // kBytes: strings (code page 950 or UTF-16LE), memos, blobs

  bool IsNull() const { return kind == kNull; }
  static FieldValue Null() { return {}; }
  static FieldValue Integer(std::int64_t v) { return {kInteger, v, 0, {}}; }
  static FieldValue Float(double v) { return {kFloat, 0, v, {}}; }
  static FieldValue Bytes(std::string v) { return {kBytes, 0, 0, std::move(v)}; }
};

}  // namespace data
