// The field type a SQLite column gets from its declared type and the values
// it holds: the declared type wins when the values agree with it, the values
// when they do not, and text when nothing else holds them all exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "sqlite/ColumnSurvey.h"

namespace cdstool {
namespace {

struct Real {
  double value = 0.5;
};
struct Blob {};
using Value = std::variant<std::int64_t, Real, std::string, Blob>;

struct SurveyCase {
  const char* name;
  const char* declared;
  std::vector<Value> values;  // rows 1, 2, ...
  const char* chosen;         // ColumnTypeText of the choice
  bool fellBack = false;
  bool wholeAsInteger = false;
};

void PrintTo(const SurveyCase& c, std::ostream* os) { *os << c.name; }

ColumnSurvey Survey(const char* declared, const std::vector<Value>& values) {
  ColumnSurvey survey(FieldTypeOfDeclared(declared));
  std::size_t row = 0;
  for (const Value& value : values) {
    ++row;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      survey.AddInteger(*integer, row);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      survey.AddText(*text, row);
    } else if (std::holds_alternative<Real>(value)) {
      survey.AddReal(std::get<Real>(value).value, row);
    } else {
      survey.AddBlob(row);
    }
  }
  return survey;
}

class ColumnSurveyTest : public ::testing::TestWithParam<SurveyCase> {};

TEST_P(ColumnSurveyTest, ChoosesTheTypeThatHoldsEveryValue) {
  const SurveyCase& c = GetParam();
  const ColumnChoice choice = Survey(c.declared, c.values).Choose();
  CsvColumn column;
  column.type = choice.type.type;
  column.size = choice.type.size;
  column.textForm = choice.type.textForm;
  EXPECT_EQ(ColumnTypeText(column), c.chosen);
  EXPECT_EQ(choice.fellBackToText, c.fellBack);
  EXPECT_EQ(choice.wholeAsInteger, c.wholeAsInteger);
}

constexpr std::int64_t kBeyondFloat = (std::int64_t{1} << 53) + 1;
constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnSurveyTest,
    ::testing::Values(
        // Integer affinity by SQLite's name rule, holding texts.
        SurveyCase{"IntegerOrText", "INTEGER_OR_TEXT", {7030, "EARTH", 4326}, "string(5)", true},
        SurveyCase{"IntegerOrTextOfIntegers", "INTEGER_OR_TEXT", {7030, 4326}, "largeint"},
        SurveyCase{"ExportedIntKeepsItsType", "INT", {-5, 70000}, "integer"},
        SurveyCase{"ExportedIntBeyondItsRange", "INT", {std::int64_t{1} << 40}, "largeint"},
        SurveyCase{"ExportedSmallint", "SMALLINT", {5}, "smallint"},
        SurveyCase{"ExportedWordBelowZero", "SMALLINT UNSIGNED", {-1}, "largeint"},
        SurveyCase{"Boolean", "BOOLEAN", {0, 1, 1}, "boolean"},
        SurveyCase{"BooleanOfOtherIntegers", "BOOL", {0, 2}, "largeint"},
        // Numbers that a float would round stay integers, or become text.
        SurveyCase{"NumericIntegersBeyondFloat", "NUMERIC", {kBeyondFloat, kMost}, "largeint"},
        // Integers beside reals that are never whole come back as integers
        // through a NUMERIC column; beside a whole real they cannot.
        SurveyCase{"DecimalIntegersAndReals", "DECIMAL(10,5)", {3, Real{}}, "float", false, true},
        SurveyCase{
            "NumericIntegersAndWholeReals", "NUMERIC", {3, Real{}, Real{4.0}}, "string(24)", true},
        SurveyCase{
            "NumericBigIntegerAndReal", "NUMERIC", {kBeyondFloat, Real{}}, "string(24)", true},
        SurveyCase{"ExportedRealOfWholeValues", "REAL", {3, -4}, "float"},
        SurveyCase{"ExportedCurrencyOfWholeValues", "CURRENCY", {12}, "currency"},
        SurveyCase{"ExportedRealKeepingMinusZero", "REAL BLOB", {Real{}}, "float"},
        SurveyCase{"ExportedCurrencyKeepingMinusZero", "CURRENCY BLOB", {Real{}}, "currency"},
        SurveyCase{"FloatHoldingText", "FLOAT", {Real{}, "n/a"}, "string(24)", true},
        // No declared type: the values alone.
        SurveyCase{"UntypedReals", "", {Real{}, Real{}}, "float"},
        SurveyCase{"UntypedIntegers", "", {1, 2}, "largeint"},
        SurveyCase{"UntypedTextsAndReals", "", {"abc", Real{}}, "string(24)"},
        SurveyCase{"UntypedTextsAndIntegers", "", {"abc", -123456}, "string(7)"},
        // A blob column holding numbers takes the numbers' type; blobs
        // beside anything else have none (CliSqliteTest checks the message).
        SurveyCase{"BlobOfIntegers", "BLOB", {5, 7}, "largeint"},
        SurveyCase{"BlobOfReals", "BLOB", {Real{}, 2}, "float", false, true},
        SurveyCase{"BlobOfBlobs", "BLOB", {Blob{}}, "blob"},
        SurveyCase{"TextOfBlobs", "TEXT", {Blob{}}, "blob"},
        // Texts: the declared size while they fit it, else measured.
        SurveyCase{"VarcharFits", "VARCHAR(40000)", {"abc"}, "string(40000)"},
        SurveyCase{"VarcharTooShort", "VARCHAR(4)", {"abcdef"}, "string(6)"},
        SurveyCase{"NvarcharFits", "NVARCHAR(8)", {"\xF0\x9F\x98\x80"}, "widestring(8)"},
        SurveyCase{"VarcharBeyondCodePage950", "VARCHAR(8)", {"\xF0\x9F\x98\x80"}, "widestring(2)"},
        SurveyCase{"Clob", "CLOB", {"a long text"}, "memo"},
        SurveyCase{"TextNullsOnly", "TEXT", {}, "string(1)"},
        SurveyCase{"IntegerNullsOnly", "INTEGER", {}, "largeint"},
        // Dates and times read as ISO text, or the column is text.
        SurveyCase{"Dates", "DATE", {"2024-01-31", "0001-01-01"}, "date"},
        SurveyCase{"NotADate", "DATE", {"2024-01-31", "soon"}, "string(10)", true},
        SurveyCase{"DateOfIntegers", "DATE", {20240131}, "largeint"},
        SurveyCase{"DateTimesWithT", "TIMESTAMP", {"2024-01-31T13:45:00"}, "datetime(T)"},
        // A text that export would write otherwise stays text.
        SurveyCase{"DateTimesMixed",
                   "DATETIME",
                   {"2024-01-31T13:45:00", "2024-01-31 13:45:00"},
                   "string(19)",
                   true},
        SurveyCase{
            "DateTimesWithZone", "DATETIME", {"2016-09-28T14:57:13.000Z"}, "string(24)", true},
        SurveyCase{"DateTimesWithZeroMilliseconds",
                   "DATETIME",
                   {"2016-09-28 14:57:13.000"},
                   "string(23)",
                   true},
        SurveyCase{"DatesNotPadded", "DATE", {"2024-1-31"}, "string(9)", true},
        SurveyCase{"TimesWithoutSeconds", "TIME", {"13:45"}, "string(5)", true},
        SurveyCase{"Times", "TIME", {"13:45:00.250"}, "time"}),
    [](const ::testing::TestParamInfo<SurveyCase>& info) { return std::string(info.param.name); });

TEST(ColumnSurveyConflictTest, BlobsBesideOtherValuesNameTheRowWhereTheyMeet) {
  try {
    (void)Survey("BLOB", {Blob{}, Blob{}, 5, Blob{}}).Choose();
    FAIL() << "no conflict";
  } catch (const ColumnConflict& e) {
    EXPECT_EQ(e.Row(), 3u);
    EXPECT_STREQ(e.what(), "a number or text after blobs (row 1): no field type holds both");
  }
  try {
    (void)Survey("", {"a", Blob{}}).Choose();
    FAIL() << "no conflict";
  } catch (const ColumnConflict& e) {
    EXPECT_EQ(e.Row(), 2u);
    EXPECT_STREQ(e.what(), "a blob after numbers or texts (row 1): no field type holds both");
  }
}

}  // namespace
}  // namespace cdstool
