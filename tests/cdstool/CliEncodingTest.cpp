// The encoding a file that is not UTF-8 looks like, through the real tool,
// on small real texts in eight encodings (data/encodings/README.md says
// where each comes from): the refusal names the detector's guess and its
// confidence, the guess reads the file, and an encoding that reads the
// bytes as other characters is said to.

#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace cdstool::testing {
namespace {

const std::string kSamples = std::string(CDSTOOL_DATA) + "/encodings/";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Sample {
  const char* file;
  const char* name;    // as the refusal names it
  const char* option;  // the --encoding it suggests
  const char* text;    // UTF-8 of a value the file holds
};

// EUC-JP and GB18030 are valid Big5 bytes in good part: validity alone
// took them for Big5, and their text came out as other characters.
constexpr Sample kEncodings[] = {
    {"big5.csv", "Big5", "big5", "人人生而自由，在尊嚴和權利上一律平等。"},
    {"euc-jp.csv", "EUC-JP", "euc-jp", "並べて"},
    {"shift_jis.csv", "Shift_JIS", "shift_jis", "シャクゼント"},
    {"gb18030.csv", "GB18030", "gb18030", "人人生而自由，在尊严和权利上一律平等。"},
    {"euc-kr.csv", "EUC-KR", "euc-kr", "모든 인간은 태어날 때부터 자유로우며"},
    {"latin1.csv", "ISO-8859-1", "latin1", "Tous les êtres humains naissent libres"},
    {"windows-1252.csv", "windows-1252", "windows-1252", "“le matin” — servi chaud"},
    {"utf-16.csv", "UTF-16LE", "utf-16", "Ils sont doués de raison"},
};

TEST(CliEncodingTest, TheRefusalNamesTheDetectedEncodingWhichReadsTheFile) {
  ScratchFolder folder;
  for (const Sample& sample : kEncodings) {
    const std::string file = kSamples + sample.file;
    const ToolResult refused = RunTool(folder, {"import", file, "x.cds", "--no-header", "--force"});
    EXPECT_EQ(refused.exitCode, 1) << sample.file;
    EXPECT_TRUE(
        Has(refused.err, "not valid UTF-8 (it looks like " + std::string(sample.name) + ", "))
        << refused.err;
    EXPECT_TRUE(
        Has(refused.err, "% confidence: try --encoding " + std::string(sample.option) + ")"))
        << refused.err;

    const ToolResult read = Succeeds(
        folder, {"import", file, "x.cds", "--no-header", "--force", "--encoding", sample.option});
    EXPECT_FALSE(Has(read.err, "reads otherwise")) << read.err;
    EXPECT_TRUE(Has(Succeeds(folder, {"export", "x.cds"}).out, sample.text)) << sample.file;
  }
}

TEST(CliEncodingTest, AnEncodingThatReadsOtherCharactersIsQuestionedOrRefusedWithTheGuess) {
  ScratchFolder folder;
  // EUC-JP read as Big5 converts without a fault, to other characters.
  const ToolResult misread = Succeeds(
      folder, {"import", kSamples + "euc-jp.csv", "x.cds", "--no-header", "--encoding", "big5"});
  EXPECT_TRUE(Has(misread.err,
                  "euc-jp.csv: the text reads otherwise than --encoding big5 takes it: it looks "
                  "like EUC-JP, "))
      << misread.err;
  const ToolResult printed = Succeeds(folder, {"import", kSamples + "euc-jp.csv", "--print-schema",
                                               "--no-header", "--encoding", "big5"});
  EXPECT_TRUE(Has(printed.err, "it looks like EUC-JP, ")) << printed.err;
  // Big5 read as EUC-JP is refused at its first foreign bytes, with the
  // guess; the encoding that failed is never the one suggested.
  const ToolResult refused = RunTool(
      folder, {"import", kSamples + "big5.csv", "y.cds", "--no-header", "--encoding", "euc-jp"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Has(refused.err, "line 2: the bytes A4 48 are not euc-jp text (it looks like Big5, "))
      << refused.err;
  const ToolResult gb18030 = Succeeds(
      folder, {"import", kSamples + "gb18030.csv", "y.cds", "--no-header", "--encoding", "big5"});
  EXPECT_TRUE(Has(gb18030.err, "it looks like GB18030, ")) << gb18030.err;

  // Bytes no detector takes for text get no suggestion.
  WriteFile(folder / "noise.csv", std::string("a\n\xFF\xFF\xFF\x80\x81\xFE\n", 9));
  const ToolResult noise = RunTool(folder, {"import", "noise.csv", "z.cds"});
  EXPECT_EQ(noise.exitCode, 1);
  EXPECT_TRUE(Has(noise.err, "not valid UTF-8 (")) << noise.err;
}

}  // namespace
}  // namespace cdstool::testing
