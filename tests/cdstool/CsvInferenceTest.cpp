// Reading CSV in chunks, choosing the types of a plain header, and the ISO
// forms of dates and times.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ToolError.h"
#include "csv/CsvImport.h"
#include "csv/CsvReader.h"
#include "csv/TypeInference.h"
#include "text/IsoDateText.h"

namespace cdstool {
namespace {

std::vector<std::vector<CsvCell>> ReadAll(CsvReader& reader) {
  std::vector<std::vector<CsvCell>> rows;
  std::vector<CsvCell> cells;
  while (reader.Next(cells)) rows.push_back(cells);
  return rows;
}

// Every split of the input between reads gives the records a whole read
// gives: line breaks (CRLF torn in two), doubled quotes, the byte order mark.
TEST(CsvReaderTest, ChunkedReadsGiveTheSameRecords) {
  const std::string csv =
      "\xEF\xBB\xBF"
      "a;\"b;\"\"c\"\"\r\nd\";\r\n"
      "\"\";x\r\r\n"
      "\"multi\r\nline\r\"\n"
      "last;\xEF\xBC\x8C";
  CsvReader whole(csv, ';');
  const std::vector<std::vector<CsvCell>> expected = ReadAll(whole);
  ASSERT_EQ(expected.size(), 5u);
  EXPECT_EQ(expected[0][1].text, "b;\"c\"\r\nd");
  EXPECT_EQ(expected[4][0].line, 8);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(csv.data(), 1, csv.size(), file), csv.size());
  std::fflush(file);
  for (std::size_t chunk = 1; chunk <= csv.size(); ++chunk) {
    SCOPED_TRACE(chunk);
    ASSERT_EQ(::lseek(fileno(file), 0, SEEK_SET), 0);
    CsvReader chunked(fileno(file), ';', chunk);
    const std::vector<std::vector<CsvCell>> rows = ReadAll(chunked);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), expected[r].size());
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        EXPECT_EQ(rows[r][c].text, expected[r][c].text);
        EXPECT_EQ(rows[r][c].quoted, expected[r][c].quoted);
        EXPECT_EQ(rows[r][c].line, expected[r][c].line);
      }
    }
    EXPECT_EQ(chunked.Position(), csv.size());
  }
  std::fclose(file);
}

// Each case: one column's cells (null as an unquoted empty cell) and the
// type chosen for them.
struct InferenceCase {
  std::vector<const char*> cells;
  const char* type;
};

TEST(TypeInferenceTest, ChoosesATypeThatGivesEveryTextBack) {
  const InferenceCase cases[] = {
      {{"1", "-32768", "32767", ""}, "smallint"},
      {{"1", "32768"}, "integer"},
      {{"-2147483649"}, "largeint"},
      {{"9223372036854775808"}, "float"},  // beyond every integer, but 2^63 is a double's text
      {{"9223372036854775809"}, "string(19)"},
      {{"004", "12"}, "string(3)"},  // a leading zero would be lost
      {{"+5"}, "string(2)"},
      {{"1", "2.5", "1e+300"}, "float"},
      {{"2.0", "6378137.0", "0.5", "1e+16", "-0.0"}, "float(.0)"},  // as pandas writes them
      {{"1000000000000000.0"}, "float(.0)"},
      {{"1e+15"}, "float"},         // the ".0" form writes 1000000000000000.0
      {{"1", "2.0"}, "string(3)"},  // two spellings of whole numbers
      {{"2.5", "3"}, "float"},
      {{"true", "false", ""}, "boolean"},
      {{"1", "0", "1"}, "boolean(1/0)"},  // booleans when nothing else is there
      {{"1", "0", "2"}, "smallint"},
      {{"yes", "no"}, "boolean(yes/no)"},
      {{"TRUE"}, "boolean(TRUE/FALSE)"},  // the unseen spelling in the same case
      {{"No"}, "boolean(Yes/No)"},
      {{"Yes", "yes"}, "string(3)"},  // one value spelled two ways
      {{"true", "no"}, "string(4)"},  // two pairs
      {{"2024-01-31", "1993-08-16"}, "date"},
      {{"2024-02-30"}, "string(10)"},
      {{"13:45:00", "23:59:59.999"}, "time"},
      {{"13:45"}, "string(5)"},  // would come back with its seconds
      {{"2024-01-31 13:45:00", "2024-01-31 13:45:00.250"}, "datetime"},
      {{"2024-01-31T13:45:00", "2024-02-01T00:00:00.001"}, "datetime(T)"},
      {{"2024-01-31T13:45:00", "2024-01-31 13:45:00"}, "string(19)"},
      {{"2024-01-31 13:45:00Z"}, "string(20)"},
      {{"a", "", "\xE4\xB8\xAD\xE6\x96\x87"}, "string(4)"},  // code page 950 bytes
      {{"\xC3\x85land", "ab"}, "widestring(5)"},             // no code page 950 form
      {{"\"\"", "1"}, "string(1)"},                          // "" is the empty text
      {{""}, "string(1)"},
  };
  for (const InferenceCase& c : cases) {
    std::vector<CsvColumn> names(1);
    names[0].utf8Name = "x";
    TypeInference inference(names);
    for (const char* text : c.cells) {
      CsvCell cell;
      cell.text = text;
      if (cell.text == "\"\"") {
        cell.text.clear();
        cell.quoted = true;
      }
      inference.Add({cell});
    }
    const CsvColumn column = inference.Columns()[0];
    EXPECT_EQ(ColumnTypeText(column), c.type) << c.cells[0];
  }
}

TEST(TypeInferenceTest, ManyColumnsAreCheckedAsTheHeaderArrives) {
  std::string header;
  for (int i = 0; i < 5000; ++i) header += (i ? ",c" : "c") + std::to_string(i);
  const std::string csv = header + "\n";
  const CsvOpener open = [&csv] { return std::make_unique<CsvReader>(csv); };
  try {
    ImportCsv(open, CsvImportOptions(), nullptr);
    FAIL() << "accepted";
  } catch (const InputError& e) {
    EXPECT_EQ(e.Column(), 4097) << e.what();
    EXPECT_NE(std::string(e.what()).find("more than 4096"), std::string::npos) << e.what();
  }
}

struct DateTimeCase {
  const char* text;
  const char* utc;  // nullptr: refused
};

TEST(IsoDateTextTest, IsoDateTimesAndOffsets) {
  const DateTimeCase cases[] = {
      {"2024-01-31 13:45:00", "2024-01-31 13:45:00"},
      {"2024-01-31T13:45", "2024-01-31 13:45:00"},
      {"2024-01-31T13:45:00.5", "2024-01-31 13:45:00.500"},
      {"2024-01-31T13:45:00Z", "2024-01-31 13:45:00"},
      {"2024-01-31T13:45:00+02:00", "2024-01-31 11:45:00"},
      {"2024-01-31T23:30:00-01:00", "2024-02-01 00:30:00"},
      {"2024-03-01 00:15+00:30", "2024-02-29 23:45:00"},
      {"0001-01-01 00:00:00-00:01", "0001-01-01 00:01:00"},
      {"0001-01-01 00:00:00+00:01", nullptr},  // before the first day
      {"2024-01-31 13:45:00+24:00", nullptr},
      {"2024-01-31 13:45:00+0200", nullptr},
      {"2024-01-31", nullptr},
      {"2024-01-31 13:45:00.1234", nullptr},
      {"2024-01-31 13:4", nullptr},
  };
  for (const DateTimeCase& c : cases) {
    const std::optional<double> value = ParseIsoDateTime(c.text);
    if (!c.utc) {
      EXPECT_FALSE(value) << c.text;
      continue;
    }
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(FormatIsoDateTime(*value), c.utc) << c.text;
  }
}

}  // namespace
}  // namespace cdstool
