// The CSV library's pieces behind import's and export's options: comment
// lines, skipped lines and lenient quotes as the reader reads them, whole
// or in chunks; decoding another
// encoding across chunk boundaries; the texts of code page 950 that do not
// come back through UTF-8; the ".0" float spelling; and schema texts that
// quote their names.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "ToolError.h"
#include "csv/CellValue.h"
#include "csv/CsvReader.h"
#include "csv/DecodedInput.h"
#include "csv/Schema.h"
#include "text/Utf8Text.h"

namespace cdstool {
namespace {

// A descriptor holding `bytes`, from its start.
int MemoryFile(const std::string& bytes) {
  const int fd = memfd_create("csv", 0);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Every record as "line:value|value", or the refusal.
std::string Records(CsvReader& reader) {
  std::string text;
  std::vector<CsvCell> cells;
  try {
    while (reader.Next(cells)) {
      text += std::to_string(reader.RecordLine()) + ":";
      for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "|" : "") + cells[i].text;
      text += "\n";
    }
  } catch (const InputError& e) {
    text += std::string("refused: ") + e.what();
  }
  return text;
}

TEST(CsvReaderCommentTest, CommentLinesAreSkippedWholeOrInChunks) {
  struct Case {
    const char* csv;
    const char* records;
  };
  const Case cases[] = {
      {"# a\r\n#b\nx,y\n", "3:x|y\n"},
      {"x\n# between\ny\n", "1:x\n3:y\n"},
      {"\"#quoted\",1\n", "1:#quoted|1\n"},  // only where a record starts
      {"a,#b\n", "1:a|#b\n"},                // not inside a record
      {"x\n#\r#\r\ny", "1:x\n4:y\n"},        // lone CR and CRLF ends
      {"x\n# no end", "1:x\n"},              // a comment at the very end
      {"\xEF\xBB\xBF#after the mark\nz\n", "2:z\n"},
      {"#only\n", ""},
  };
  for (const Case& c : cases) {
    CsvReader whole(c.csv);
    whole.SetComment('#');
    EXPECT_EQ(Records(whole), c.records) << c.csv;
    for (std::size_t chunk = 1; chunk <= 4; ++chunk) {
      const int fd = MemoryFile(c.csv);
      CsvReader chunked(fd, ',', chunk);
      chunked.SetComment('#');
      EXPECT_EQ(Records(chunked), c.records) << c.csv << " in chunks of " << chunk;
      close(fd);
    }
  }
}

// Skipped lines and lenient quotes, read whole and in chunks of every
// small size: a fix that spans a chunk boundary reads the same.
TEST(CsvReaderPeerOptionsTest, SkippedLinesAndLenientQuotes) {
  struct Case {
    const char* csv;
    std::size_t skip;
    bool lenient;
    const char* records;
    const char* firstLenient;  // "line:column" of the first lenient value, "" for none
  };
  const Case cases[] = {
      // A counts line as scikit-learn writes it, a title block; lines still count.
      {"150,4\nx,y\n", 1, false, "2:x|y\n", ""},
      {"Title\r\n\rby \"someone\nx\n", 3, false, "4:x\n", ""},
      {"\xEF\xBB\xBFskip me\nz\n", 1, false, "2:z\n", ""},
      {"only\n", 2, false, "", ""},
      // Stray quotes as gdal-data's files hold them.
      {"a,b\"c,d\n", 0, true, "1:a|b\"c|d\n", "1:2"},
      {"\"x\" ,\"y\"  \n2\n", 0, true, "1:x|y\n2:2\n", "1:1"},
      {"\"D886\", \"Reseau, 1993\",-752\n", 0, true, "1:D886|Reseau, 1993|-752\n", "1:2"},
      {"SGM,\"SELVAGEM, Is,\"I,N\n", 0, true, "1:SGM|SELVAGEM, Is,I|N\n", "1:2"},
      {"\"a\" b\"c,d\n", 0, true, "1:a b\"c|d\n", "1:1"},
      {"\"two\nlines\"x,y\nz\n", 0, true, "1:two\nlinesx|y\n3:z\n", "1:1"},
      {"\"a\"\t\n", 0, true, "1:a\n", "1:1"},
      {"ok,\"fine\"\n", 0, true, "1:ok|fine\n", ""},
      // Off by default: the same texts are refused where they go wrong.
      {"a,b\"c,d\n", 0, false,
       "refused: line 1, column 2: a quote inside a value that does not start with one", ""},
      {"\"x\" ,y\n", 0, false,
       "refused: line 1, column 1: a closing quote must be followed by a comma or a line break",
       ""},
  };
  for (const Case& c : cases) {
    const auto check = [&c](CsvReader& reader, const std::string& how) {
      reader.SetSkipLines(c.skip);
      reader.SetLenientQuotes(c.lenient);
      EXPECT_EQ(Records(reader), c.records) << c.csv << how;
      const std::string first = reader.LenientValues() == 0
                                    ? ""
                                    : std::to_string(reader.FirstLenientLine()) + ":" +
                                          std::to_string(reader.FirstLenientColumn());
      EXPECT_EQ(first, c.firstLenient) << c.csv << how;
    };
    CsvReader whole(c.csv);
    check(whole, "");
    for (std::size_t chunk = 1; chunk <= 4; ++chunk) {
      const int fd = MemoryFile(c.csv);
      CsvReader chunked(fd, ',', chunk);
      check(chunked, " in chunks of " + std::to_string(chunk));
      close(fd);
    }
  }
}

// Reads a whole decoded file through the reader's read function.
std::string DecodeAll(const std::string& bytes, const std::string& encoding, bool lossy) {
  const int fd = MemoryFile(bytes);
  DecodedInput input(fd, InputEncoding(encoding), lossy);
  std::string text;
  char buffer[7];  // small reads: the decoder hands out what it holds in pieces
  for (std::size_t got; (got = input.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(fd);
  return text;
}

TEST(DecodedInputTest, CharactersSplitBetweenChunksDecodeWhole) {
  // More than one raw chunk of two-byte codes, one byte off so that a code
  // straddles each boundary.
  const std::string code = "\xA4\xA4";  // 中
  const std::string bytes = "x" + [&] {
    std::string many;
    for (int i = 0; i < 300000; ++i) many += code;
    return many;
  }();
  const std::string text = DecodeAll(bytes, "big5", false);
  std::string expected = "x";
  for (int i = 0; i < 300000; ++i) expected += "\xE4\xB8\xAD";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(DecodeAll("caf\xE9", "ISO-8859-1", false), "caf\xC3\xA9");
  EXPECT_EQ(DecodeAll(std::string("\xFF\xFE"
                                  "a\0b\0",
                                  6),
                      "UTF-16", false),
            "ab");
  EXPECT_THROW(DecodeAll("ok\n\xA4", "big5", false), InputError);  // cut inside a code
  EXPECT_EQ(DecodeAll("\xF9\xF9", "cp950", true), "\xE2\x95\x90");
  EXPECT_THROW(DecodeAll("\xF9\xF9", "cp950", false), InputError);
  EXPECT_THROW(InputEncoding("no-such-encoding"), UsageError);
  EXPECT_EQ(InputEncoding("utf8"), "");
  EXPECT_EQ(InputEncoding("Big5"), "CP950");
}

TEST(Cp950TextTest, TextsThatDoNotComeBackThroughUtf8) {
  struct Case {
    std::string bytes;
    bool roundTrips;
    std::string lost;  // its bytes
    std::string back;
  };
  const Case cases[] = {
      {"", true, "", ""},
      {"plain ASCII", true, "", ""},
      {"\xA4\xA4\xA4\xE5", true, "", ""},  // 中文
      {"\x80", true, "", ""},              // a character of its own
      {"\xFF\x80"
       "ab",
       false, "\xFF", "?"},            // no character
      {"ab\xA4", false, "\xA4", "?"},  // a lead byte without its trail
      {"\xA4\x0A", false, "\xA4", "?"},
      {"\xA4\xA4\xF9\xF9", false, "\xF9\xF9", "\xA2\xA4"},  // a second code of U+2550
      {"\xA2\xCC", false, "\xA2\xCC", "\xA4\x51"},
      {"\xA2\xCE", false, "\xA2\xCE", "\xA4\xCA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp950RoundTrips(c.bytes), c.roundTrips) << HexBytes(c.bytes);
    const std::optional<Cp950Loss> loss = FirstCp950Loss(c.bytes);
    ASSERT_EQ(loss.has_value(), !c.roundTrips) << HexBytes(c.bytes);
    if (!loss) continue;
    EXPECT_EQ(loss->bytes, c.lost) << HexBytes(c.bytes);
    EXPECT_EQ(loss->back, c.back) << HexBytes(c.bytes);
    // What export would write reads back as what the loss says.
    const std::string back = core::FromUtf8(core::ToUtf8(core::String(c.bytes))).bytes();
    EXPECT_NE(back, c.bytes);
    EXPECT_NE(back.find(c.back), std::string::npos);
  }
}

// The table export converts with gives what the conversions through iconv
// give, byte for byte, and says exactly when they do not come back.
TEST(Cp950TextTest, TableConversionIsTheConversionOfCore) {
  std::uint32_t seed = 20240131;
  const auto next = [&seed] {
    seed = seed * 1664525 + 1013904223;
    return static_cast<char>(seed >> 24);
  };
  for (int round = 0; round < 4000; ++round) {
    std::string bytes;
    const int size = round % 13;
    for (int i = 0; i < size; ++i) {
      // Mostly high bytes, so that leads, trails and their misfits meet.
      const char c = next();
      bytes += round % 3 == 0 ? c : static_cast<char>(c | 0x80);
    }
    std::string utf8 = "x";  // appended to
    const bool kept = AppendCp950AsUtf8(bytes, utf8);
    const std::string expected = core::ToUtf8(core::String(bytes));
    ASSERT_EQ(utf8, "x" + expected) << HexBytes(bytes);
    ASSERT_EQ(kept, core::FromUtf8(expected).bytes() == bytes) << HexBytes(bytes);
    ASSERT_EQ(kept, Cp950RoundTrips(bytes)) << HexBytes(bytes);
  }
  // Every double-byte code on its own.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8;
      const bool kept = AppendCp950AsUtf8(code, utf8);
      const std::string expected = core::ToUtf8(core::String(code));
      ASSERT_EQ(utf8, expected) << HexBytes(code);
      ASSERT_EQ(kept, core::FromUtf8(expected).bytes() == code) << HexBytes(code);
    }
  }
}

TEST(FloatPointZeroTest, SpellsFloatsAsTheSqliteShellAndPandasDo) {
  const std::pair<double, const char*> cases[] = {
      {6378137.0, "6378137.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {2.5, "2.5"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e300, "1.5e+300"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 0.0, "inf"},
      {-1.0 / 0.0, "-inf"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    AppendFloatPointZero(value, out);
    EXPECT_EQ(out, text);
    // The text reads back as the same value, and the column keeps the form.
    CsvColumn column;
    column.type = data::TFieldType::ftFloat;
    column.textForm = ".0";
    CellValue cell;
    ParseCell(column, out, false, false, cell);
    std::string again;
    FormatCell(column, cell, again);
    EXPECT_EQ(again, text);
  }
}

TEST(SchemaTextTest, PrintedSchemasReadBackWithTheirQuotedNames) {
  for (const char* text :
       {"a:integer,b:string(3)", "\"a,b\":integer", "\"say \"\"hi\"\"\":float(.0)", "\"x:y\",plain",
        "\"p(q\":date,\"r)\":datetime(T)", "ok:boolean(yes/no),name",
        "s:string(65535),w:widestring(32767)"}) {
    EXPECT_EQ(SchemaText(ParseSchema(text)), text);
  }
  const std::vector<CsvColumn> columns = ParseSchema("a:b:integer,\"c:d\",e");
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].utf8Name, "a:b");  // unquoted, split at the last colon
  EXPECT_EQ(columns[0].type, data::TFieldType::ftInteger);
  EXPECT_EQ(columns[1].utf8Name, "c:d");
  EXPECT_EQ(columns[1].type, data::TFieldType::ftUnknown);
  EXPECT_EQ(columns[2].type, data::TFieldType::ftUnknown);
  try {
    ParseSchema("x:y");
    FAIL() << "accepted";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("double quotes"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace cdstool
