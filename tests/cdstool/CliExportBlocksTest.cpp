// Export formats its records in blocks on as many threads as the process
// has cores and writes them in order: the bytes, the --lossy count and the
// first refusal must not depend on how many cores it was given.

#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <vector>

#include "ToolRunner.h"
#include "core/String.h"
#include "data/TClientDataSet.h"

namespace cdstool::testing {
namespace {

// Runs the tool on the first `cores` cores this process may use (the child
// takes the calling thread's mask), then gives the mask back.
ToolResult RunOnCores(const ScratchFolder& folder, std::size_t cores,
                      const std::vector<std::string>& args) {
  cpu_set_t all;
  CPU_ZERO(&all);
  EXPECT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t some;
  CPU_ZERO(&some);
  std::size_t taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &some);
      ++taken;
    }
  }
  EXPECT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
  ToolResult result = RunTool(folder, args);
  EXPECT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  return result;
}

std::size_t CoresHere() {
  cpu_set_t all;
  CPU_ZERO(&all);
  if (sched_getaffinity(0, sizeof all, &all) != 0) return 1;
  return static_cast<std::size_t>(CPU_COUNT(&all));
}

// Rows of every type, nulls in every field in turn, and texts that need
// quoting (the delimiters below, quotes, line breaks, the empty text):
// enough of them for many blocks.
std::string EveryTypeCsv(int rows) {
  std::string csv =
      "id:integer,s:string(20),w:widestring(8),m:memo,big:largeint,f:float,"
      "g:float(.0),c:currency,b:boolean(yes/no),d:date,t:time,dt:datetime(T),x:blob\n";
  const char* texts[] = {"plain", "a,b", "say \"\"hi\"\"", "semi;colon", "tab\there", "line\nbreak",
                         "",      "x|y"};
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    std::vector<std::string> cells = {
        n,
        "\"" + std::string(texts[i % 8]) + "\"",
        i % 3 ? "\"\xE4\xB8\x80" + n.substr(0, 3) + "\"" : "\"\"",
        "\"memo " + std::string(texts[(i + 3) % 8]) + "\"",
        std::to_string(-9000000000000LL * i),
        std::to_string(i) + "." + std::to_string(i % 97) + "e" + std::to_string(i % 40 - 20),
        std::to_string(i % 1000) + ".0",
        std::to_string(i % 5000) + ".25",
        i % 2 ? "yes" : "no",
        "20" + std::to_string(10 + i % 90) + "-0" + std::to_string(1 + i % 9) + "-1" +
            std::to_string(i % 10),
        "1" + std::to_string(i % 10) + ":0" + std::to_string(i % 10) + ":00." +
            std::to_string(100 + i % 900),
        "2024-01-31T13:45:0" + std::to_string(i % 10),
        i % 4 ? "00ff" + std::to_string(10 + i % 90) : "",
    };
    cells[1 + i % 12] = "";  // a null
    for (std::size_t c = 0; c < cells.size(); ++c) csv += (c ? "," : "") + cells[c];
    csv += "\n";
  }
  return csv;
}

TEST(CliExportBlocksTest, ThreadedExportWritesTheBytesOfOneThread) {
  ScratchFolder folder;
  const std::size_t cores = std::min<std::size_t>(CoresHere(), 4);
  WriteFile(folder / "all.csv", EveryTypeCsv(20000));
  Ok(folder, {"import", "all.csv", "all.cds"});
  Ok(folder, {"generate", "gen.cds", "--records", "30000"});

  const std::vector<std::vector<std::string>> cases = {
      {"export", "all.cds"},
      {"export", "all.cds", "--delimiter", ";", "--header", "plain"},
      {"export", "all.cds", "--delimiter", "tab"},
      {"export", "all.cds", "--delimiter", "|", "--lossy"},
      {"export", "gen.cds"},
  };
  for (const std::vector<std::string>& args : cases) {
    const ToolResult one = RunOnCores(folder, 1, args);
    const ToolResult many = RunOnCores(folder, cores, args);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(many.exitCode, 0) << many.err;
    EXPECT_GT(one.out.size(), 500000u) << "too few blocks for " << args.back();
    EXPECT_TRUE(one.out == many.out) << "the bytes differ for " << args.back();
    EXPECT_EQ(one.err, many.err);
  }
  // What was written reads back as the same dataset.
  Ok(folder, {"export", "all.cds", "--out", "all2.csv"});
  Ok(folder, {"import", "all2.csv", "back.cds"});
  EXPECT_TRUE(Ok(folder, {"export", "back.cds"}).out == Ok(folder, {"export", "all.cds"}).out);
}

// A dataset of one string field: `bad` (bytes that are not code page 950
// text) at the given 0-based records, "ok" elsewhere.
void WriteStringsWithBad(const std::string& path, int records, const std::vector<int>& at) {
  data::TClientDataSet dataSet(nullptr);
  dataSet.FieldDefs().Add(core::String("s"), data::TFieldType::ftString, 8);
  dataSet.CreateDataSet();
  std::size_t next = 0;
  for (int i = 0; i < records; ++i) {
    dataSet.Append();
    const bool bad = next < at.size() && at[next] == i;
    if (bad) ++next;
    dataSet.Fields(0).SetAsValue(data::FieldValue::Bytes(bad ? "a\xFF\x80" : "ok"));
    dataSet.Post();
  }
  dataSet.SaveToFile(core::String(path));
}

TEST(CliExportBlocksTest, TheFirstRefusalIsReportedWhateverTheThreads) {
  ScratchFolder folder;
  const std::size_t cores = std::min<std::size_t>(CoresHere(), 4);
  // Refusals in late blocks: the first one in the file is named, though a
  // later block may be formatted before it.
  WriteStringsWithBad(folder / "s.cds", 200000, {150001, 150002, 199990});
  for (std::size_t n : {std::size_t{1}, cores}) {
    const ToolResult refused = RunOnCores(folder, n, {"export", "s.cds", "--out", "s.csv"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("record 150002, field s: the bytes FF (at byte 2)"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(Exists(folder / "s.csv"));

    const ToolResult lossy = RunOnCores(folder, n, {"export", "s.cds", "--lossy"});
    EXPECT_EQ(lossy.exitCode, 0);
    EXPECT_EQ(lossy.err, "cdstool: s.cds: 3 values changed by --lossy\n");
  }
}

}  // namespace
}  // namespace cdstool::testing
