#pragma once
// Choosing the columns of a CSV file whose header names its fields without
// types, from the values of every row. A type is chosen only when every
// value reads into it and export writes it back as the same text, so a
// value never changes on its way through a dataset: "004" and "2.0" stay
// text, "4" and "2.5" are numbers.

#include <cstdint>
#include <string>
#include <vector>

#include "csv/CsvReader.h"
#include "csv/Schema.h"

namespace cdstool {

// The longest of some texts, in code page 950 bytes and UTF-16 units, and
// the text type that holds them all.
struct TextExtent {
  bool fitsCp950 = true;
  std::size_t cp950Bytes = 0;
  std::size_t utf16Units = 0;
  // False (and nothing counted) for text that is not UTF-8.
  bool Add(const std::string& utf8);
  // string(N) when every text fits code page 950, widestring(N) when one
  // does not, memo beyond the longest string; string(1) for no text.
  ColumnType Type() const;
};

class TypeInference {
 public:
  // `names` are the header's cells (UTF-8), already checked to be distinct
  // field names of code page 950.
  explicit TypeInference(std::vector<CsvColumn> names);

  // One more column, after the others (of nulls in the rows already seen).
  void AddColumn(CsvColumn column);

  // Takes one data row; it may have fewer cells than the header (the rest
  // are nulls) but not more. Columns whose type is known already are left
  // as they are. Throws InputError for a value that is not UTF-8, as the
  // import would.
  void Add(const std::vector<CsvCell>& cells);

  // The columns' count, and an inference of the same columns that has seen
  // no rows.
  std::size_t Width() const { return columns_.size(); }
  TypeInference Empty() const { return TypeInference(columns_); }

  // Takes what `other`, of the same columns, has seen in other rows, as if
  // its rows had been added here: the choice does not depend on the order
  // of the rows.
  void Merge(const TypeInference& other);

  // The columns that hold every value seen, in the header's order:
  // boolean (one pair of spellings: true/false, yes/no, t/f or 1/0, each
  // always in the same letter case), smallint, integer or largeint (the
  // smallest that holds them all), float (in the shortest spelling, or
  // always with ".0" for whole numbers: float(.0)), date, time, datetime
  // (with a space or always a T); otherwise string(N)
  // for the longest value's bytes in code page 950, widestring(N) when some
  // value has a character code page 950 cannot hold, memo beyond the
  // longest string. A column of nulls only is string(1).
  std::vector<CsvColumn> Columns() const;

 private:
  enum Candidate : unsigned {
    kInteger = 1,
    kFloat = 2,
    kBoolean = 4,
    kDate = 8,
    kTime = 16,
    kDateTime = 32,
    kFloatPointZero = 64,
    kAll = 127,
  };
  struct Guess {
    unsigned candidates = kAll;
    bool declared = false;  // the column's type is given: nothing to choose
    bool any = false;       // a value that is not a null
    std::int64_t min = 0;
    std::int64_t max = 0;
    TextExtent extent;
    std::string yes, no;  // the boolean spellings seen
    char separator = 0;   // of the date-times seen
    // The last text narrowed: the same text again changes nothing (sorted
    // columns repeat their values), so it is not narrowed twice in a row.
    std::string last;
  };
  static bool TakeBoolean(Guess& guess, const std::string& text);
  static bool TakeDateTime(Guess& guess, const std::string& text);
  static void Narrow(Guess& guess, const std::string& text);
  [[noreturn]] void RefuseNotUtf8(const CsvCell& cell, std::size_t column) const;

  std::vector<CsvColumn> columns_;
  std::vector<Guess> guesses_;
};

}  // namespace cdstool
