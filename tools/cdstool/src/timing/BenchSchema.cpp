/*
 * Builds the seven-column test table and draws records for it from one 64-bit state. BenchColumns
 * and BenchRecordGenerator::Next must agree on the order, type and size of the columns, and both
 * need the same stringT1. Each draw advances the state, so a draw added or removed changes the
 * values that follow for a given seed.
 */
#include "timing/BenchSchema.h"

#include <cstring>

#include "text/IsoDateText.h"

namespace cdstool {

namespace {

using data::TFieldType;

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char kLettersAndDigits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

CsvColumn Column(const char* name, TFieldType type, int size = 0) {
  CsvColumn column;
  column.name = name;
  column.utf8Name = name;
  column.type = type;
  column.size = size;
  return column;
}

}  // namespace

std::vector<CsvColumn> BenchColumns(bool stringT1) {
  return {
      stringT1 ? Column("t1", TFieldType::ftString, 16) : Column("t1", TFieldType::ftInteger),
      Column("name", TFieldType::ftString, 24),
      Column("amount", TFieldType::ftFloat),
      Column("qty", TFieldType::ftInteger),
      Column("created", TFieldType::ftDateTime),
      Column("note", TFieldType::ftString, 40),
      Column("flag", TFieldType::ftBoolean),
  };
}

BenchRecordGenerator::BenchRecordGenerator(std::uint64_t seed, bool stringT1)
    : state_(seed), stringT1_(stringT1) {}

// The added constant is odd, so the state passes through all 2^64 values before it repeats; the
// unsigned overflow simply wraps.
std::uint64_t BenchRecordGenerator::NextBits() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// n must be above 0, since a remainder by zero is undefined.
std::uint64_t BenchRecordGenerator::Below(std::uint64_t n) {
  // The bias of a remainder is below n / 2^64: nothing test data can show.
  return NextBits() % n;
}

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53 and
// rounding never gives 1.
double BenchRecordGenerator::Unit() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

void BenchRecordGenerator::RandomText(std::string& out, const char* alphabet,
                                      std::size_t alphabetSize, std::size_t length) {
  out.resize(length);
  for (char& c : out) c = alphabet[Below(alphabetSize)];
}

void BenchRecordGenerator::Next(std::vector<CellValue>& values) {
  values.resize(7);
  // t1: the whole 32-bit range, or 16 letters and digits.
  if (stringT1_) {
    values[0].kind = CellValue::kBytes;
    RandomText(values[0].bytes, kLettersAndDigits, std::strlen(kLettersAndDigits), 16);
  } else {
    values[0].kind = CellValue::kInteger;
    // Takes the upper half of the draw as a signed number: 0xFFFFFFFF becomes -1.
    values[0].integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(NextBits() >> 32));
  }
  // name: 8 to 24 letters.
  values[1].kind = CellValue::kBytes;
  // Below(17) gives 0 to 16, so the longest name is 24, the column's size.
  RandomText(values[1].bytes, kLetters, std::strlen(kLetters), 8 + Below(17));
  // amount: [0, 1e6).
  values[2].kind = CellValue::kFloat;
  values[2].real = Unit() * 1e6;
  // qty: [0, 1000).
  values[3].kind = CellValue::kInteger;
  values[3].integer = static_cast<std::int64_t>(Below(1000));
  // created: a millisecond within 2000-01-01 to 2030-12-31.
  static const std::int64_t kFirst = DayNumber(2000, 1, 1);
  // 2031-01-01 is the exclusive end, which makes 2030-12-31 the last day drawn.
  static const std::int64_t kDays = DayNumber(2031, 1, 1) - kFirst;
  values[4].kind = CellValue::kFloat;
  values[4].real = DateTimeValue(kFirst + static_cast<std::int64_t>(Below(kDays)),
                                 static_cast<std::int64_t>(Below(kMsPerDay)));
  // note: printable ASCII, 0 to 40 characters; null in one record of ten.
  if (Below(10) == 0) {
    // Only the kind is set: with a reused vector, bytes may still hold an earlier note, so readers
    // must go by the kind.
    values[5].kind = CellValue::kNull;
  } else {
    values[5].kind = CellValue::kBytes;
    values[5].bytes.resize(Below(41));
    // Below(95) gives 0 to 94, hence codes 32 (space) to 126 (tilde).
    for (char& c : values[5].bytes) c = static_cast<char>(' ' + Below(95));
  }
  // flag: either.
  values[6].kind = CellValue::kBoolean;
  values[6].boolean = (NextBits() & 1) != 0;
}

}  // namespace cdstool
