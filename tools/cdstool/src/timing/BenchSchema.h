#pragma once
// The benchmark and demo dataset: seven fields of mixed types, filled with
// values drawn from a seeded generator, so that the same seed always gives
// the same records on every machine (the generator and the mapping to
// values are written out here, not taken from the standard library, whose
// distributions differ between implementations).

#include <cstdint>
#include <vector>

#include "csv/CellValue.h"
#include "csv/Schema.h"

namespace cdstool {

inline constexpr std::uint64_t kDefaultSeed = 20240131;
inline constexpr std::int64_t kDefaultRecordCount = 100000;

// t1, name, amount, qty, created, note, flag; t1 is an integer, or with
// `stringT1` a string of size 16.
std::vector<CsvColumn> BenchColumns(bool stringT1);

class BenchRecordGenerator {
 public:
  BenchRecordGenerator(std::uint64_t seed, bool stringT1);
  // The next record's values, one per column of BenchColumns.
  void Next(std::vector<CellValue>& values);

 private:
  std::uint64_t NextBits();              // splitmix64
  std::uint64_t Below(std::uint64_t n);  // uniform in [0, n)
  double Unit();                         // uniform in [0, 1)
  void RandomText(std::string& out, const char* alphabet, std::size_t alphabetSize,
                  std::size_t length);

  std::uint64_t state_;
  bool stringT1_;
};

}  // namespace cdstool
