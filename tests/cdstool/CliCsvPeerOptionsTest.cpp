// CSV as other programs write it, read with the options their readers
// have: a counts line or a title block skipped, blank lines, null markers,
// the empty and repeated header names R writes, and stray quotes.

#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace cdstool::testing {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CliCsvPeerOptionsTest, SkipTakesACountsLineOrATitleBlock) {
  ScratchFolder folder;
  // As scikit-learn's iris.csv starts: counts and class names, no header.
  WriteFile(folder / "iris.csv",
            "3,4,setosa,versicolor,virginica\n5.1,3.5,1.4,0.2,0\n4.9,3.0,1.4,0.2,0\n"
            "6.3,3.3,6.0,2.5,x\n");
  // Line numbers count the skipped line.
  const ToolResult typed = RunTool(folder, {"import", "iris.csv", "i.cds", "--skip", "1",
                                            "--no-header", "--schema", "a,b,c,d,target:integer"});
  EXPECT_EQ(typed.exitCode, 1);
  EXPECT_TRUE(Has(typed.err, "iris.csv: line 4, column 5 (target): \"x\" is not a whole number"))
      << typed.err;
  EXPECT_EQ(
      Succeeds(folder, {"import", "iris.csv", "--print-schema", "--skip", "1", "--no-header"}).out,
      "c1:float,c2:float(.0),c3:float(.0),c4:float,c5:string(1)\n");
  // A title block above the header, as a report writes it.
  WriteFile(folder / "report.csv",
            "Benchmark report\r\nrun 7, 2 machines\r\nname,ms\r\nfread,12\r\n");
  Succeeds(folder, {"import", "report.csv", "r.cds", "--skip", "2"});
  EXPECT_EQ(Succeeds(folder, {"export", "r.cds"}).out,
            "name:string(5),ms:smallint\r\nfread,12\r\n");
  EXPECT_EQ(RunTool(folder, {"import", "report.csv", "x.cds", "--skip", "-1"}).exitCode, 2);
}

TEST(CliCsvPeerOptionsTest, BlankLinesAreSkippedWhereARowHasMoreValues) {
  ScratchFolder folder;
  WriteFile(folder / "b.csv", "\na,b\n1,x\n\n2,y\r\n\r\n");
  const ToolResult blank = Succeeds(folder, {"import", "b.csv", "b.cds"});
  EXPECT_TRUE(Has(blank.err, "b.csv: 3 blank lines skipped")) << blank.err;
  EXPECT_EQ(Body(Succeeds(folder, {"export", "b.cds"}).out), "1,x\n2,y\n");
  // In a file of one column a blank line is a null, as export writes one.
  WriteFile(folder / "one.csv", "n\n1\n\n3\n");
  Succeeds(folder, {"import", "one.csv", "one.cds"});
  EXPECT_EQ(Succeeds(folder, {"export", "one.cds"}).out, "n:smallint\r\n1\r\n\r\n3\r\n");
  // Line numbers after a blank line stay the file's.
  WriteFile(folder / "bad.csv", "a,b\n1,2\n\n3,x\n");
  const ToolResult bad =
      RunTool(folder, {"import", "bad.csv", "x.cds", "--schema", "a:integer,b:integer"});
  EXPECT_TRUE(Has(bad.err, "bad.csv: line 4, column 2 (b): \"x\" is not a whole number"))
      << bad.err;
}

TEST(CliCsvPeerOptionsTest, NullMarkersKeepNumbersNumbers) {
  ScratchFolder folder;
  // As R writes NA, and a quoted "NA" that is a text.
  WriteFile(folder / "na.csv", "x,y,s\n1,NA,\"NA\"\nNA,2.5,b\n7,-,c\n");
  EXPECT_EQ(Succeeds(folder, {"import", "na.csv", "--print-schema"}).out,
            "x:string(2),y:string(3),s:string(2)\n");
  EXPECT_EQ(
      Succeeds(folder, {"import", "na.csv", "--print-schema", "--null", "NA", "--null", "-"}).out,
      "x:smallint,y:float,s:string(2)\n");
  Succeeds(folder, {"import", "na.csv", "na.cds", "--null", "NA", "--null", "-"});
  EXPECT_EQ(Body(Succeeds(folder, {"export", "na.cds"}).out), "1,,NA\n,2.5,b\n7,,c\n");
  // With a schema too, and each --null takes one value.
  EXPECT_EQ(
      RunTool(folder, {"import", "na.csv", "x.cds", "--schema", "x:integer,y:float,s"}).exitCode,
      1);
  Succeeds(folder, {"import", "--null", "NA", "--null", "-", "na.csv", "s.cds", "--schema",
                    "x:integer,y:float,s"});
  EXPECT_EQ(Body(Succeeds(folder, {"export", "s.cds"}).out), "1,,NA\n,2.5,b\n7,,c\n");
}

TEST(CliCsvPeerOptionsTest, EmptyAndRepeatedHeaderNamesAreNamedWithANote) {
  ScratchFolder folder;
  // R's write.csv: an empty name over the row names; a name twice, in
  // either letter case.
  WriteFile(folder / "r.csv",
            "\"\",\"a\",\"b\",\"a\",\"A\",\"\"\n\"1\",1,2,3,4,5\n\"2\",7,8,9,10,11\n");
  const ToolResult named = Succeeds(folder, {"import", "r.csv", "r.cds"});
  for (const char* note :
       {"r.csv: header: column 1 has no name: X1\n", "r.csv: header: column 4 repeats \"a\": a.1\n",
        "r.csv: header: column 5 repeats \"A\": A.2\n",
        "r.csv: header: column 6 has no name: X6\n"}) {
    EXPECT_TRUE(Has(named.err, note)) << named.err;
  }
  EXPECT_EQ(FirstLine(Succeeds(folder, {"export", "r.cds"}).out),
            "X1:smallint,a:smallint,b:smallint,a.1:smallint,A.2:smallint,X6:smallint");
  // The printed schema takes the header again.
  const std::string schema = Succeeds(folder, {"import", "r.csv", "--print-schema"}).out;
  Succeeds(folder,
           {"import", "r.csv", "again.cds", "--schema", schema.substr(0, schema.size() - 1)});
  EXPECT_EQ(ReadFile(folder / "again.cds"), ReadFile(folder / "r.cds"));
  // A name taken already gets the next number.
  WriteFile(folder / "t.csv", "a,a.1,a\n1,2,3\n7,8,9\n");
  EXPECT_EQ(Succeeds(folder, {"import", "t.csv", "--print-schema"}).out,
            "a:smallint,a.1:smallint,a.2:smallint\n");
  // A typed header is this tool's own: a name twice is a fault there.
  WriteFile(folder / "typed.csv", "a:integer,A:integer\n1,2\n");
  const ToolResult typed = RunTool(folder, {"import", "typed.csv", "x.cds"});
  EXPECT_TRUE(Has(typed.err, "line 1, column 2: the field \"A\" is named twice")) << typed.err;
}

TEST(CliCsvPeerOptionsTest, LenientQuotesReadGdalsDatumFilesAndSaySo) {
  ScratchFolder folder;
  // Lines as gdal-data's gt_datum.csv and pci_datum.txt have them.
  WriteFile(folder / "gt.csv",
            "CODE,NAME,ELLIPSOID\n"
            "ADI-M,\"ADINDAN, Mean\",CD\n"
            "SGM,\"SELVAGEM GRANDE 1938, Salvage Is,\"I,N -28\n");
  const ToolResult strict = RunTool(folder, {"import", "gt.csv", "gt.cds"});
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_TRUE(
      Has(strict.err, "gt.csv: line 3, column 2: a closing quote must be followed by a comma"))
      << strict.err;
  const ToolResult lenient = Succeeds(folder, {"import", "gt.csv", "gt.cds", "--lenient-quotes"});
  EXPECT_TRUE(Has(lenient.err,
                  "gt.csv: 1 value with stray quotes or spaces read by --lenient-quotes, the "
                  "first at line 3, column 2\n"))
      << lenient.err;
  EXPECT_EQ(Body(Succeeds(folder, {"export", "gt.cds"}).out),
            "ADI-M,\"ADINDAN, Mean\",CD\nSGM,\"SELVAGEM GRANDE 1938, Salvage Is,I\",N -28\n");

  WriteFile(folder / "pci.txt",
            "! comment with \"quotes\"\n"
            "\"D768\",\"NAD83 HARN\",\"okhpgn.las\" \n"
            "\"D886\", \"Reseau 1993\", \"E899\"\n");
  const ToolResult pci = Succeeds(
      folder, {"import", "pci.txt", "p.cds", "--no-header", "--comment", "!", "--lenient-quotes"});
  EXPECT_TRUE(Has(pci.err,
                  "3 values with stray quotes or spaces read by --lenient-quotes, the "
                  "first at line 2, column 3"))
      << pci.err;
  EXPECT_EQ(Body(Succeeds(folder, {"export", "p.cds"}).out),
            "D768,NAD83 HARN,okhpgn.las\nD886,Reseau 1993,E899\n");
}

}  // namespace
}  // namespace cdstool::testing
