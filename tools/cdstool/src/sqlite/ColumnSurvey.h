#pragma once
// Choosing the field type of a SQLite column from the values it holds.
// SQLite types values, not columns: a column declared INTEGER may hold
// texts, one without a declared type reals, a BLOB column integers. The
// declared type is a hint that the values confirm or overrule, and when
// they mix kinds that no other field type holds exactly, the column is a
// string of their texts (a number's text written in full, never rounded).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "csv/CellValue.h"
#include "csv/TypeInference.h"
#include "sqlite/SqliteTypes.h"

namespace cdstool {

// Values that no field type holds together (blobs beside numbers or
// texts), first met at `row`.
class ColumnConflict : public ValueError {
 public:
  ColumnConflict(std::size_t row, const std::string& what) : ValueError(what), row_(row) {}
  std::size_t Row() const { return row_; }

 private:
  std::size_t row_;
};

struct ColumnChoice {
  ColumnType type;
  // The values overruled a declared type that is not text and made the
  // column a string.
  bool fellBackToText = false;
  // A float column whose whole values were all integers and its other
  // values reals: export declares it NUMERIC, which keeps them so.
  bool wholeAsInteger = false;
};

class ColumnSurvey {
 public:
  explicit ColumnSurvey(DeclaredType declared);

  // One non-null value each, `row` counted from 1.
  void AddInteger(std::int64_t value, std::size_t row);
  void AddReal(double value, std::size_t row);
  void AddText(std::string_view text, std::size_t row);
  void AddBlob(std::size_t row);

  // The type that holds every value seen exactly. Throws ColumnConflict.
  ColumnChoice Choose() const;

 private:
  TextExtent Extent() const;
  ColumnType IntegerType() const;
  ColumnType DeclaredText() const;
  ColumnChoice TextOfEveryValue() const;

  DeclaredType declared_;
  std::size_t integers_ = 0, reals_ = 0, texts_ = 0, blobs_ = 0;
  std::size_t wholeReals_ = 0;                  // reals with an integer's value
  std::size_t firstBlob_ = 0, firstOther_ = 0;  // rows, 0 for none
  std::int64_t min_ = 0, max_ = 0;
  TextExtent extent_;             // of the texts beyond ASCII
  std::size_t longestAscii_ = 0;  // and of the others
  bool textsAreCalendar_ = true;  // every text reads as the declared date or time type
  bool textsHaveT_ = true;        // every date-time text has a T between day and time
  std::string text_;              // the text being measured, kept to spare allocations
};

}  // namespace cdstool
