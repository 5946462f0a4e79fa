// File names reach the file system as the bytes the command line gave,
// under every locale: set-param changes exactly the named file and convert
// writes exactly the named one, whatever characters or non-characters the
// names hold; messages name them as given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "TestLocales.h"
#include "ToolRunner.h"

namespace cdstool::testing {
namespace {

using testing_support::ScopedLocaleEnvironment;
using testing_support::TestLocales;

// é and ü (no code page 950 form), an emoji, bytes that are no UTF-8, the
// Big5 character A4 5C, UTF-8 中 (Big5 reads a lone lead byte at its end)
// and a name that ends in a lone Big5 lead byte.
const char* const kNames[] = {
    "\xc3\xa9", "\xc3\xbc", "\xf0\x9f\x98\x80", "\xff\xfe", "\xa4\x5c", "\xe4\xb8\xad", "d\xa4",
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class CliPathTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!TestLocales::Get().whyMissing().empty()) GTEST_SKIP() << TestLocales::Get().whyMissing();
  }
};

TEST_P(CliPathTest, SetParamAndConvertUseTheNamedFilesExactly) {
  ScopedLocaleEnvironment locale(GetParam());
  for (const char* name : kNames) {
    SCOPED_TRACE(::testing::PrintToString(std::string(name)));
    ScratchFolder folder;
    const std::string dataset = std::string(name) + ".cds";
    const std::string xml = std::string(name) + ".xml";
    ASSERT_EQ(RunTool(folder, {"generate", "a.cds", "--records", "3"}).exitCode, 0);
    ASSERT_EQ(RunTool(folder, {"convert", "a.cds", dataset}).exitCode, 0);

    const ToolResult set = RunTool(folder, {"set-param", dataset, "X=1"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    const ToolResult info = RunTool(folder, {"info", dataset});
    EXPECT_NE(info.out.find("  X=1\n"), std::string::npos) << info.out << info.err;

    const ToolResult convert = RunTool(folder, {"convert", dataset, xml});
    EXPECT_EQ(convert.exitCode, 0) << convert.err;
    EXPECT_EQ(ReadFile(folder / xml).rfind("<?xml", 0), 0u);
    EXPECT_EQ(folder.Names(), Sorted({"a.cds", dataset, xml}));

    // A failed open names the file once, as the command line gave it.
    const std::string missing = std::string("missing") + name + ".cds";
    const std::string err = RunTool(folder, {"info", missing}).err;
    EXPECT_EQ(err.substr(0, err.find('\n')),
              "cdstool: Cannot open file " + missing + ": No such file or directory");
  }
}

// The locales the names are tried under are part of the test set-up, so
// the cases are named after them.
INSTANTIATE_TEST_SUITE_P(Locales, CliPathTest,
                         ::testing::Values("C.UTF-8", "zh_TW.UTF-8", "zh_TW.BIG5"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

}  // namespace
}  // namespace cdstool::testing
