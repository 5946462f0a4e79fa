// The CSV import parser on its own: what it accepts, and for each kind of bad
// input the line, column and reason it reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolError.h"
#include "csv/CsvImport.h"
#include "csv/CsvReader.h"

namespace cdstool {
namespace {

// Keeps every row it is given.
class CollectingSink : public RowSink {
 public:
  void Begin(const std::vector<CsvColumn>& columns) override { columns_ = columns; }
  // The row is copied, not moved or kept by reference: the parameter is a non-const reference that
  // the caller may fill again for the next record, and the copy keeps the stored rows independent
  // of that.
  void Row(std::vector<CellValue>& values, int line) override {
    rows_.push_back(values);
    lines_.push_back(line);
  }
  std::vector<CsvColumn> columns_;
  std::vector<std::vector<CellValue>> rows_;
  // Runs parallel to rows_: lines_[i] is the line that came with rows_[i], so both must be
  // appended together.
  std::vector<int> lines_;
};

// Each call of the returned opener makes a fresh reader on the same text. The lambda holds the
// text by reference, so the string has to outlive the opener; Import meets this because its
// argument lives until ImportCsv has returned.
CsvOpener OpenText(const std::string& csv, char delimiter = ',') {
  return [&csv, delimiter] { return std::make_unique<CsvReader>(csv, delimiter); };
}

// With no schema given, the column names and types must come from the text itself. Only the row
// count is returned; columns, values and line numbers are read from the sink afterwards. A refusal
// leaves as the exception that ImportCsv throws.
std::size_t Import(const std::string& csv, CollectingSink& sink, bool lossy = false,
                   const std::vector<CsvColumn>* schema = nullptr) {
  CsvImportOptions options;
  options.lossy = lossy;
  options.schema = schema;
  return ImportCsv(OpenText(csv), options, &sink).rows;
}

TEST(CsvReaderTest, QuotingLineBreaksAndNulls) {
  const std::string csv =
      "a,\"b,c\",\"say \"\"hi\"\"\"\r\n"
      ",\"\",\"two\nlines\"\n"
      "last,x,y";
  CsvReader reader(csv);
  std::vector<CsvCell> cells;
  // Next refills the same vector, so each record has to be checked before the following call. The
  // asserts stop the test where indexing into cells would otherwise go past the end.
  ASSERT_TRUE(reader.Next(cells));
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[1].text, "b,c");
  EXPECT_EQ(cells[2].text, "say \"hi\"");
  ASSERT_TRUE(reader.Next(cells));
  // The CRLF that ends the first record counts as one line break, not two.
  EXPECT_EQ(reader.RecordLine(), 2);
  // The first two cells both have empty text, and only the quoted flag tells them apart. The
  // import relies on it: an unquoted empty cell becomes null, a quoted one the empty text.
  EXPECT_FALSE(cells[0].quoted);
  EXPECT_TRUE(cells[0].text.empty());
  EXPECT_TRUE(cells[1].quoted);
  EXPECT_TRUE(cells[1].text.empty());
  EXPECT_EQ(cells[2].text, "two\nlines");
  ASSERT_TRUE(reader.Next(cells));
  EXPECT_EQ(reader.RecordLine(), 4);  // the quoted line break counts
  // The last record has no line break after it and is still returned; only the call after it
  // reports the end.
  EXPECT_EQ(cells[0].text, "last");
  EXPECT_FALSE(reader.Next(cells));
}

TEST(CsvImportTest, TypedValuesOfEveryKind) {
  CollectingSink sink;
  const std::string csv =
      "\xEF\xBB\xBF"  // a byte order mark is skipped
      "i:integer,s:string(6),f:float,b:boolean,d:date,t:time,dt:datetime,x:blob,w:word\n"
      "-2147483648,\xE4\xB8\xAD\xE6\x96\x87,0.1,TRUE,2024-02-29,13:45:00.25,0001-01-01T00:00:00,"
      "00ff,65535\n"
      ",,,,,,,,\n"
      "1,\"\",1e300,false,9999-12-31,23:59:59.999,2024-01-31T13:45:00.250,\"\",0\n";
  ASSERT_EQ(Import(csv, sink), 3u);
  ASSERT_EQ(sink.columns_.size(), 9u);
  EXPECT_EQ(sink.columns_[1].type, data::TFieldType::ftString);
  EXPECT_EQ(sink.columns_[1].size, 6);
  const std::vector<CellValue>& first = sink.rows_[0];
  EXPECT_EQ(first[0].integer, -2147483648LL);
  // Two characters of three UTF-8 bytes each become two bytes each, so six bytes of input are
  // stored as four.
  EXPECT_EQ(first[1].bytes, "\xA4\xA4\xA4\xE5");  // code page 950
  EXPECT_EQ(first[2].real, 0.1);
  EXPECT_TRUE(first[3].boolean);
  // Milliseconds since midnight: 13 * 3600000 + 45 * 60000 = 49500000, and the fraction .25 adds
  // 250, not 25.
  EXPECT_EQ(first[5].integer, 49500250);
  EXPECT_EQ(first[6].real, 1.0);  // day 1, midnight
  // The length is given because the first byte is zero: built from the literal alone, the string
  // would end there and be empty.
  EXPECT_EQ(first[7].bytes, std::string("\x00\xff", 2));
  // Eight commas make nine unquoted empty cells, and each is null whatever the type of its column.
  // A line of commas is thus a record, not a blank line.
  for (const CellValue& value : sink.rows_[1]) EXPECT_EQ(value.kind, CellValue::kNull);
  EXPECT_EQ(sink.rows_[2][1].kind, CellValue::kBytes);  // "" is the empty text
  EXPECT_TRUE(sink.rows_[2][1].bytes.empty());
  EXPECT_EQ(sink.rows_[2][7].kind, CellValue::kBytes);
}

TEST(CsvImportTest, SchemaWithOrWithoutHeaderRow) {
  // The schema is passed on by address, so it has to stay alive through all three imports below.
  const std::vector<CsvColumn> schema = ParseSchema("t1:integer,name:string(24)");
  CollectingSink withHeader;
  // The first line is recognised as a header although its letters differ in case from the schema,
  // so one row is left to store.
  EXPECT_EQ(Import("T1,Name\n1,a\n", withHeader, false, &schema), 1u);
  CollectingSink typedHeader;
  EXPECT_EQ(Import("t1:integer,name:string(24)\n1,a\n", typedHeader, false, &schema), 1u);
  CollectingSink noHeader;
  EXPECT_EQ(Import("1,a\n2,b\n", noHeader, false, &schema), 2u);
  EXPECT_EQ(noHeader.lines_, (std::vector<int>{1, 2}));
}

TEST(CsvImportTest, LossyStoresQuestionMarks) {
  CollectingSink sink;
  Import("s:string(8)\n\xF0\x9F\x98\x80\n", sink, /*lossy=*/true);  // an emoji
  // The four UTF-8 bytes are one character and give one question mark, not four.
  EXPECT_EQ(sink.rows_[0][0].bytes, "?");
}

// Line and column count from 1, and the column counts values, not characters: for the record
// "3,cd" under three columns the missing value is column 3. The text is a std::string because many
// cases are joined from kHeader and a tail.
struct BadCsvCase {
  const char* name;
  std::string csv;
  int line;
  int column;
  const char* reason;  // a part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadCsvCase; without it a failing case is shown as raw bytes.
void PrintTo(const BadCsvCase& c, std::ostream* os) { *os << c.name; }

class BadCsvTest : public testing::TestWithParam<BadCsvCase> {};

TEST_P(BadCsvTest, ReportsLineAndColumn) {
  const BadCsvCase& c = GetParam();
  CollectingSink sink;
  try {
    // Imported without lossy and without a schema, so a character outside code page 950 is refused
    // and the types are those of the header line.
    Import(c.csv, sink);
    FAIL() << "accepted";
  } catch (const InputError& e) {
    EXPECT_EQ(e.Line(), c.line) << e.what();
    EXPECT_EQ(e.Column(), c.column) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    const std::string where =
        "line " + std::to_string(c.line) + ", column " + std::to_string(c.column);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the place.
    EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
  }
}

const std::string kHeader = "id:integer,name:string(4),amount:float\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCsvTest,
    testing::Values(
        BadCsvCase{"EmptyFile", "", 1, 1, "the file is empty"},
        BadCsvCase{"HeaderOnly", kHeader, 2, 1, "no records after the header"},
        BadCsvCase{"UnclosedQuote", kHeader + "1,\"ab,2\n3,x,4\n", 2, 2, "not closed"},
        BadCsvCase{"QuoteInsideValue", kHeader + "1,a\"b,2\n", 2, 2, "a quote inside"},
        BadCsvCase{"TextAfterClosingQuote", kHeader + "1,\"ab\"c,2\n", 2, 2, "closing quote"},
        BadCsvCase{"TooFewValues", kHeader + "1,ab,2\n3,cd\n", 3, 3, "a value is missing"},
        BadCsvCase{"TooManyValues", kHeader + "1,ab,2,9\n", 2, 4, "one value too many"},
        BadCsvCase{"OneValueLine", kHeader + "1,ab,2\n4\n", 3, 2, "a value is missing"},
        BadCsvCase{"InvalidUtf8", kHeader + "1,\xC3\x28,2\n", 2, 2, "not valid UTF-8"},
        BadCsvCase{"Overlong", kHeader + "1,\xC0\xAF,2\n", 2, 2, "not valid UTF-8"},
        BadCsvCase{"NoCodePage950Form", kHeader + "1,\xF0\x9F\x98\x80,2\n", 2, 2, "--lossy"},
        BadCsvCase{"StringTooLong", kHeader + "1,abcde,2\n", 2, 2, "longer than string(4)"},
        BadCsvCase{"DoubleByteTooLong", kHeader + "1,\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97,2\n", 2,
                   2, "6 bytes in code page 950"},
        BadCsvCase{"IntegerOutOfRange", kHeader + "2147483648,ab,2\n", 2, 1, "out of range"},
        BadCsvCase{"IntegerNotNumber", kHeader + "1x,ab,2\n", 2, 1, "not a whole number"},
        BadCsvCase{"FloatOutOfRange", kHeader + "1,ab,1e999\n", 2, 3, "out of range"},
        BadCsvCase{"FloatNotNumber", kHeader + "1,ab, 2\n", 2, 3, "not a number"},
        BadCsvCase{"QuotedEmptyNumber", kHeader + "\"\",ab,2\n", 2, 1, "empty text"},
        BadCsvCase{"LineOfMultiLineValue", kHeader + "1,\"a\nb\",2\n3,\"c\nd\",x\n", 5, 3,
                   "not a number"},
        BadCsvCase{"HeaderWithoutType", "id,name:string(4)\n1,a\n", 1, 1, "name:type"},
        BadCsvCase{"HeaderUnknownType", "a:integer,id:integr\n1,2\n", 1, 2, "unknown type"},
        BadCsvCase{"ShortRowOfPlainHeader", "a,b\n1,2\n3\n", 3, 2, "--fill-missing"},
        BadCsvCase{"HeaderStringWithoutSize", "a:integer,s:string\n1,a\n", 1, 2, "needs a size"},
        BadCsvCase{"HeaderNameTwice", "a:integer,A:float\n1,2\n", 1, 2, "named twice"},
        BadCsvCase{"BadDate", "d:date\n2023-02-29\n", 2, 1, "not a date"},
        BadCsvCase{"BadTime", "t:time\n24:00:00\n", 2, 1, "not a time"},
        BadCsvCase{"BadBoolean", "b:boolean\nyes\nja\n", 3, 1, "not true or false"},
        BadCsvCase{"StringTooLongAsItArrives",
                   "s:string(2)\n\"" + std::string(100000, 'x') + "\"\n", 2, 1,
                   "longer than string(2) can hold"},
        BadCsvCase{"OddHex", "x:blob\nabc\n", 2, 1, "even count"},
        BadCsvCase{"SmallintRange", "s:smallint\n-32769\n", 2, 1, "out of range"}),
    [](const testing::TestParamInfo<BadCsvCase>& info) { return std::string(info.param.name); });

// The types chosen, the blank lines counted or the refusal, as text.
std::string Chosen(const std::string& csv, CsvImportOptions options, char comment,
                   std::size_t skip) {
  try {
    // A null sink asks for the types and counts alone, with no rows delivered. The comment
    // character and the skipped lines are set inside the opener, so every reader it makes starts
    // with the same settings.
    const CsvImportResult result = ImportCsv(
        [&csv, comment, skip] {
          auto reader = std::make_unique<CsvReader>(csv);
          reader->SetComment(comment);
          reader->SetSkipLines(skip);
          return reader;
        },
        options, nullptr);
    return SchemaText(result.columns) + ", " + std::to_string(result.blankLines) + " blank";
  } catch (const InputError& e) {
    return "refused: " + std::string(e.what());
  }
}

// Types chosen on worker threads, from blocks of every small size (down to
// a byte, so that blocks end at every record boundary), agree with the
// reading thread alone: types, counts and the first refusal.
TEST(CsvImportTest, TypesChosenInBlocksAgreeWithOneThread) {
  struct Case {
    std::string csv;
    char comment = 0;
    std::size_t skip = 0;
    bool fill = false;
    bool markers = false;
  };
  // The cases place what decides a type, or breaks a record, in different blocks. In the column i,
  // 32767 and -32768 fit 16 bits and 40000 does not, so a block that sees only the first two
  // cannot settle the type. The title line that is skipped holds a lone quote, which must not open
  // a quoted value.
  const Case cases[] = {
      {"a,b,c\n1,true,2024-01-01 10:00:00\n2,false,2024-01-02 10:00:00\n-3,true,"
       "2024-01-03 10:00:00\n"},
      {"a,b\n1,2024-01-01 10:00:00\n2,2024-01-03T10:00:00\n"},  // two separators: text
      {"b,c\nyes,1\nno,0\nYES,t\n"},                            // two spellings: text
      {"b,c\nY,1\nN,0\ny,1\n"},
      {"f,g\n2.5,x\n3.0,y\n4,z\n"},
      {"f\n1.5\n6378137.0\n"},
      {"i\n32767\n-32768\n40000\n"},
      {"a,b\r\n\"x\r\ny\",1\r\n\"\"\"q\"\"\",2\r\n\"\",3\r\n"},  // quoted breaks, quotes, ""
      {"a,b\r1,\"2\r\r\"\r3,4\r"},                               // lone CRs
      {"\xEF\xBB\xBF"
       "title \"\nsecond\na,b\n1,2\n",
       0, 2},
      {"# \"odd\na,b\n1,2\n# x\"\n\"3\n#\",4\n", '#'},
      {"a,b\n\n1,2\n\r\n3,4\n\n"},
      {"a,b\n1,NA\nNA,2.5\n\"NA\",3\n", 0, 0, false, true},
      {"a,b,c\n1\n2,3\n", 0, 0, true},
      {"a,b\n1,\"" + std::string(70, 'x') + "\"\n2,y\n3,\"z\"\n"},  // longer than many blocks
      {"a,b\n1,\"" + std::string(70, 'x') + "\"\n2,y\n3\n"},
      // Refusals: the first in the file whatever block holds it.
      {"a,b\n1,2\n3\n4,5\n"},
      {"a,b\n1,2\n3,4,5\n6\n"},
      {"a\nok\n\xFF\n\xFE\n"},
      {"a,b\n1,x\"y\n2,3\n\"\n"},
      {"a,b\n1,\"x\" y\n2,3\n"},
      {"a,b\n1,2\n3,\"abc\n"},
      {"a,b\n1,2\n3,\"abc\n\"\"\n4,x\n5\n"},
  };
  for (const Case& c : cases) {
    CsvImportOptions options;
    options.fillMissing = c.fill;
    if (c.markers) options.nullMarkers = {"NA"};
    // Taken before threads is set, as the reference for all block sizes. No expected type is
    // written down here: the test is about agreement.
    const std::string alone = Chosen(c.csv, options, c.comment, c.skip);
    options.threads = 3;
    // The last size, 1048576 bytes, is larger than any case, so the whole text fits into one
    // block; the 70 character value is longer than each of the others.
    for (const std::size_t bytes : {1, 2, 3, 5, 8, 1 << 20}) {
      options.blockBytes = bytes;
      EXPECT_EQ(Chosen(c.csv, options, c.comment, c.skip), alone)
          << c.csv << " in blocks of " << bytes;
    }
  }
}

// Every row handed to the sink (its line and values), the counts, and the
// refusal if there is one, as text.
std::string Loaded(const std::string& csv, CsvImportOptions options, char comment) {
  // Declared outside the try block so that the rows stored before a refusal survive it and are
  // written out below, after the refusal's text.
  CollectingSink sink;
  std::string text;
  try {
    const CsvImportResult result = ImportCsv(
        [&csv, comment] {
          auto reader = std::make_unique<CsvReader>(csv);
          reader->SetComment(comment);
          return reader;
        },
        options, &sink);
    text = std::to_string(result.rows) + " rows, " + std::to_string(result.filledRows) +
           " filled, " + std::to_string(result.lossyValues) + " lossy, " +
           std::to_string(result.blankLines) + " blank\n";
  } catch (const InputError& e) {
    text = "refused: " + std::string(e.what()) + "\n";
  }
  for (std::size_t i = 0; i < sink.rows_.size(); ++i) {
    text += std::to_string(sink.lines_[i]) + ":";
    for (const CellValue& value : sink.rows_[i]) {
      // What the value's kind holds: a reused value keeps stale fields.
      text += "|" + std::to_string(value.kind) + " ";
      if (value.kind == CellValue::kInteger) text += std::to_string(value.integer);
      // Written with six decimals, so 2.5 becomes 2.500000; a null adds its kind and nothing more.
      if (value.kind == CellValue::kFloat) text += std::to_string(value.real);
      if (value.kind == CellValue::kBoolean) text += std::to_string(value.boolean);
      if (value.kind == CellValue::kBytes) text += value.bytes;
    }
    text += "\n";
  }
  return text;
}

// Rows read on worker threads, from blocks of every small size, reach the
// sink in file order as one thread gives them, the rows before a fault
// first and then the same refusal.
TEST(CsvImportTest, RowsReadInBlocksAgreeWithOneThread) {
  struct Case {
    std::string csv;
    const char* schema = nullptr;
    char comment = 0;
    bool fill = false;
    bool lossy = false;
  };
  const Case cases[] = {
      {"a,b,c\n1,true,2024-01-01 10:00:00\n2,false,2024-01-02 10:00:00\n"},
      {"a,b\r\n\"x\r\ny\",1\r\n\"\"\"q\"\"\",2\r\n\"\",3\r\n"},
      {"a,b\r1,\"2\r\r\"\r3,4\r"},
      {"# \"odd\na,b\n1,2\n# x\"\n\"3\n#\",4\n", nullptr, '#'},
      {"a,b\n\n1,2\n\r\n3,4\n\n"},
      {"a,b,c\n1\n2,3\n", nullptr, 0, true},
      {"s\n\xF0\x9F\x98\x80\nok\n", "s:string(4)", 0, false, true},
      {"a,b\n1,\"" + std::string(70, 'x') + "\"\n2,y\n3,\"z\"\n"},
      {"a,b\n1,\"" + std::string(70, 'x') + "\"\n2,y\n3\n"},
      {"1,x\n2,y\n", "n:integer,s:string(1)"},
      // Refusals after rows that are stored first.
      {"n,s\n1,a\n2,b\n3,toolong\n4,c\n", "n:integer,s:string(2)"},
      {"n,s\n1,a\n2,b\nx,c\n4\n", "n:integer,s:string(2)"},
      {"n,s\n1,a\n2,b\n3\n4,5,6\n", "n:integer,s:string(2)"},
      {"a,b\n1,2\n3,\"abc\n"},
      {"a,b\n1,x\"y\n2,3\n\"\n"},
      {",fa\r12\n\n12\",\".2,cd\n\"+\"\n2\ni", "i:integer,s:string(8),f:float", 0, true},
  };
  for (const Case& c : cases) {
    // Lives outside the if because options keeps only its address, and copying options into Loaded
    // copies that pointer, not the columns.
    std::vector<CsvColumn> schema;
    CsvImportOptions options;
    if (c.schema) {
      schema = ParseSchema(c.schema);
      options.schema = &schema;
    }
    options.fillMissing = c.fill;
    options.lossy = c.lossy;
    const std::string alone = Loaded(c.csv, options, c.comment);
    options.threads = 3;
    for (const std::size_t bytes : {1, 2, 3, 5, 8, 1 << 20}) {
      options.blockBytes = bytes;
      EXPECT_EQ(Loaded(c.csv, options, c.comment), alone) << c.csv << " in blocks of " << bytes;
    }
  }
}

TEST(SchemaTest, BadSchemasAreUsageErrors) {
  // Bad in different ways: nothing at all, quotes left open or followed by text, a trailing comma,
  // a size of zero, a size that is no number or on a type that takes none, a name given twice or
  // left out.
  for (const char* bad : {"", "\"a", "\"a\"b", "a:integer,", "a:string(0)", "a:string(x)",
                          "a:float(3)", "a:integer,a:integer", ":integer", "a,A", "a:b"}) {
    // The type matters: a bad schema is a UsageError, while faults in the CSV text, its header
    // line included, are InputErrors with a line and column.
    EXPECT_THROW(ParseSchema(bad), UsageError) << bad;
  }
  // Type names are read without regard to case, and ColumnTypeName gives them back in lower case.
  const std::vector<CsvColumn> columns = ParseSchema("a:STRING(10),b:DateTime");
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(ColumnTypeName(columns[0].type, columns[0].size), "string(10)");
  EXPECT_EQ(ColumnTypeName(columns[1].type, columns[1].size), "datetime");
}

}  // namespace
}  // namespace cdstool
