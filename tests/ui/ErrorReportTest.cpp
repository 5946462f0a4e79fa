// The texts of the two error reports.

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/Exceptions.h"
#include "ui/ErrorReport.h"

namespace ui {
namespace {

// One row of the table: a message, and the exact bytes expected back once the full stop rule has
// been applied.
struct FullStopCase {
  const char* message;
  const char* shown;
};

class FullStopRuleTest : public ::testing::TestWithParam<FullStopCase> {};

// Runs once for each row. "7" (0x37) sorts after "." (0x2e) and gains a stop; "!" (0x21) does not,
// and a final "." is not doubled.
TEST_P(FullStopRuleTest, AppendsAFullStopWhenTheLastCharacterSortsAfterIt) {
  EXPECT_EQ(WithFullStop(GetParam().message), core::String(GetParam().shown));
}

// "-" (0x2d) and "/" (0x2f) are the direct neighbours of "." and pin the boundary from both sides.
// The empty message has no last character and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullStopRuleTest,
    ::testing::Values(FullStopCase{"", ""},  //
                      FullStopCase{"Missing data packet", "Missing data packet."},
                      FullStopCase{"Ends in a digit 7", "Ends in a digit 7."},
                      FullStopCase{"Already ends.", "Already ends."},
                      FullStopCase{"Shouts!", "Shouts!"},          // "!" < "."
                      FullStopCase{"(bracketed)", "(bracketed)"},  // ")" < "."
                      FullStopCase{"a-", "a-"},                    // "-" < "."
                      FullStopCase{"a,", "a,"}, FullStopCase{"trailing blank ", "trailing blank "},
                      FullStopCase{"a/", "a/."},  // "/" > "."
                      FullStopCase{"path C:", "path C:."},
                      // 秒 (ac ed): a double-byte character counts by its lead byte.
                      FullStopCase{"\xac\xed", "\xac\xed."},
                      // 、 (a1 42): its trail byte alone would also sort after ".".
                      FullStopCase{"x\xa1\x42", "x\xa1\x42."}));

TEST(ErrorReportTest, NamesTheClassOfOwnAndStandardExceptions) {
  // The program's own class is named without its namespace, while a standard one keeps "std::".
  EXPECT_EQ(ExceptionClassName(core::EResNotFound("x")), core::String("EResNotFound"));
  EXPECT_EQ(ExceptionClassName(std::runtime_error("x")), core::String("std::runtime_error"));
  // The message comes back as it was thrown, with no full stop added.
  EXPECT_EQ(ExceptionMessage(core::EAbort("quiet")), core::String("quiet"));
  EXPECT_EQ(ExceptionMessage(std::runtime_error("plain")), core::String("plain"));
}

// Never returns, so the test below cannot skip its catch block and pass without checking anything.
[[noreturn]] void FailToFindTheLayout() { throw core::EResNotFound("Resource TFORM1 not found"); }

TEST(ErrorReportTest, StartupFailureNamesClassModuleAndAddressThenTheMessage) {
  try {
    FailToFindTheLayout();
  } catch (const std::exception& error) {
    const std::string text = StartupFailureText(error).bytes();
    const std::string head = "Exception EResNotFound in module ui_shell_tests at ";
    // Fatal, as is the check on `dot`, because the substr calls below count from these positions.
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    const std::size_t dot = text.find(".\n");
    ASSERT_NE(dot, std::string::npos) << text;
    const std::string address = text.substr(head.size(), dot - head.size());
    // Sixteen hexadecimal digits are a 64-bit address with its leading zeros kept.
    EXPECT_EQ(address.size(), 16u) << text;
    EXPECT_NE(address, "0000000000000000") << "the throw's address is known";
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
    EXPECT_EQ(text.substr(dot + 2), "Resource TFORM1 not found.");
  }
}

}  // namespace
}  // namespace ui
