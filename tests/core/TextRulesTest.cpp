// The text rules every layer above the engine shares: the same name, the
// blanks trimmed.

#include "core/TextRules.h"

#include <gtest/gtest.h>

#include "NameCases.h"

namespace {

TEST(TextRulesTest, SameNameFollowsTheSharedTable) {
  for (const testsupport::NameCase& c : testsupport::NameCases()) {
    EXPECT_EQ(core::SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(core::SameName(c.b, c.a), c.same) << c.b << " / " << c.a;
    EXPECT_EQ(core::FoldedName(c.a) == core::FoldedName(c.b), c.same) << c.a << " / " << c.b;
  }
}

TEST(TextRulesTest, TrimBlanksRemovesControlBytesAndSpacesOnly) {
  EXPECT_EQ(core::TrimBlanks(" \t\r\n a b \x01"), "a b");
  EXPECT_EQ(core::TrimBlanks(std::string_view("\0x\0", 3)), "x");
  EXPECT_EQ(core::TrimBlanks("   "), "");
  // A high byte is a character, never a blank.
  EXPECT_EQ(core::TrimBlanks("\xa1\x40 "), "\xa1\x40");
  EXPECT_EQ(core::TrimBlanks("\x7f"), "\x7f");
}

}  // namespace
