// The text rules every layer above the engine shares: the same name, the
// blanks trimmed, the extension that chooses the XML form.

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

TEST(TextRulesTest, OnlyTheXmlExtensionChoosesTheXmlForm) {
  for (const char* name : {"a.xml", "a.XML", "a.Xml", "dir/b.c.xml", ".xml"}) {
    EXPECT_TRUE(core::HasXmlExtension(name)) << name;
  }
  for (const char* name : {"a.cds", "a.xmlx", "a.xm", "axml", "dir.xml/a", "a.xml.cds", ""}) {
    EXPECT_FALSE(core::HasXmlExtension(name)) << name;
  }
}

}  // namespace
