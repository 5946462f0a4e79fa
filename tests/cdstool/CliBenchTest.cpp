// bench: the JSON object's shape and sense, the table, and that only a copy
// of the file is touched.

#include <gtest/gtest.h>

#include <regex>

#include "ToolRunner.h"

namespace cdstool::testing {
namespace {

struct Summary {
  double min, median, max;
};

// The summary of one phase in bench's JSON, or a failed expectation.
Summary PhaseOf(const std::string& json, const std::string& key) {
  const std::regex pattern("\"" + key +
                           "\":\\{\"min\":([0-9.]+),\"median\":([0-9.]+),\"max\":([0-9.]+)\\}");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(json, match, pattern)) << key << " in " << json;
  if (match.empty()) return {-1, -1, -1};
  return {std::stod(match[1]), std::stod(match[2]), std::stod(match[3])};
}

TEST(CliBenchTest, JsonShape) {
  ScratchFolder folder;
  ASSERT_EQ(RunTool(folder, {"generate", "x.cds", "--records", "2000"}).exitCode, 0);
  const std::string before = ReadFile(folder / "x.cds");
  const ToolResult result =
      RunTool(folder, {"bench", "x.cds", "--cycles", "3", "--index", "t1", "--json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string& json = result.out;
  EXPECT_EQ(json.rfind("{\"file\":\"x.cds\",\"index\":\"t1\",\"records\":2000,\"cycles\":3,"
                       "\"unit\":\"ms\",\"phases\":{",
                       0),
            0u)
      << json;
  EXPECT_EQ(json.substr(json.size() - 3), "}}\n") << json;
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1);  // one object on one line
  double parts = 0;
  for (const char* key : {"write_back", "read", "load", "ordering"}) {
    const Summary s = PhaseOf(json, key);
    EXPECT_LE(s.min, s.median) << key;
    EXPECT_LE(s.median, s.max) << key;
    EXPECT_GE(s.min, 0) << key;
    parts += s.min;
  }
  const Summary all = PhaseOf(json, "all");
  EXPECT_GT(all.min, 0);
  // The open's phases are timed from inside it and are parts of its cycle, so
  // the sum of their minima cannot exceed the longest cycle.
  EXPECT_LE(parts, all.max);
  // The first cycle's figure is one of the cycles summed up.
  std::smatch first;
  ASSERT_TRUE(std::regex_search(json, first, std::regex("\"first\":\\{.*\"all\":([0-9.]+)\\}")))
      << json;
  EXPECT_GE(std::stod(first[1]), all.min);
  EXPECT_LE(std::stod(first[1]), all.max);
  EXPECT_GT(PhaseOf(json, "read").max, 0);        // the open reported its read
  EXPECT_EQ(ReadFile(folder / "x.cds"), before);  // only the copy was rewritten
}

TEST(CliBenchTest, TableWithoutIndex) {
  ScratchFolder folder;
  ASSERT_EQ(RunTool(folder, {"generate", "x.cds", "--records", "100"}).exitCode, 0);
  const ToolResult result = RunTool(folder, {"bench", "x.cds", "--cycles", "2"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("x.cds: 100 records, 2 cycles, no index\n"), std::string::npos)
      << result.out;
  for (const char* phase : {"write-back", "read", "load", "ordering", "all"}) {
    EXPECT_TRUE(std::regex_search(
        result.out, std::regex(std::string("\n") + phase + " +[0-9.]+ +[0-9.]+ +[0-9.]+\n")))
        << phase << " in " << result.out;
  }
}

}  // namespace
}  // namespace cdstool::testing
