// The text of a stored layout: every kind of value, and the line named when
// the text is wrong.

#include <gtest/gtest.h>

#include "LayoutParser.h"
#include "components/LayoutErrors.h"

namespace components {
namespace {

// Feeds layout texts to ParseLayout and checks either the tree of StoredObject it returns or the
// EParserError it throws. The valid texts are read back through typed accessors such as AsInteger
// and AsSet, and asking for the wrong type is an error of its own, EReadError. The faulty texts
// sit in a table of BadLayout rows that one parameterized test runs through, comparing the
// complete message, line number included.
TEST(LayoutParserTest, ReadsEveryKindOfValueInStoredOrder) {
  const StoredObject root = ParseLayout(
      "object Form1: TForm1\n"
      "  Left = -12\n"
      "  Caption = 'it''s \xe7\xa7\x92'\n"  // 秒 in UTF-8
      "  Color = clBtnFace\n"
      "  Font.Style = [fsBold, fsItalic]\n"
      "  Empty = []\n"
      "  Flag = True\n"
      "  Items = <\n"
      "    item\n"
      "      Name = 'a'\n"
      "    end\n"
      "    item\n"
      "    end>\n"
      "  object Child1: TChild\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(root.name, core::String("Form1"));
  EXPECT_EQ(root.className, core::String("TForm1"));
  // Child1 is not among the seven, since nested objects go to children, and the Name inside an
  // item stays with that item. The ASSERT stops the test here, because the indexing below would
  // otherwise run past the end.
  ASSERT_EQ(root.properties.size(), 7u);
  EXPECT_EQ(root.properties[0].value.AsInteger(), -12);
  EXPECT_EQ(root.properties[1].value.AsString(), core::String("it's \xac\xed"));  // code page 950
  EXPECT_EQ(root.properties[2].value.AsIdentifier(), core::String("clBtnFace"));
  EXPECT_EQ(root.properties[3].name, core::String("Font.Style"));
  EXPECT_EQ(root.properties[3].value.AsSet(), (std::vector<core::String>{"fsBold", "fsItalic"}));
  EXPECT_TRUE(root.properties[4].value.AsSet().empty());
  EXPECT_TRUE(root.properties[5].value.AsBoolean());
  const auto& items = root.properties[6].value.AsItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].properties[0].value.AsString(), core::String("a"));
  EXPECT_TRUE(items[1].properties.empty());
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].name, core::String("Child1"));
  EXPECT_EQ(root.properties[6].line, 8);
}

TEST(LayoutParserTest, AValueOfAnotherKindIsRefused) {
  const StoredObject root = ParseLayout("object A: TA\n  Left = 'x'\nend");
  // The parse itself succeeds; the kind is checked only when the value is asked for.
  EXPECT_THROW(root.properties[0].value.AsInteger(), EReadError);
  EXPECT_THROW(root.properties[0].value.AsBoolean(), EReadError);
}

struct BadLayout {
  const char* text;
  const char* message;
};

class LayoutParserErrorsTest : public ::testing::TestWithParam<BadLayout> {};

TEST_P(LayoutParserErrorsTest, NameTheLineAndWhatWasExpected) {
  try {
    ParseLayout(GetParam().text);
    FAIL() << "no error for: " << GetParam().text;
  } catch (const EParserError& error) {
    EXPECT_EQ(error.Message(), core::String(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutParserErrorsTest,
    ::testing::Values(
        BadLayout{"", "Layout line 1: 'object' expected"},
        BadLayout{"object A TA\nend", "Layout line 1: ':' expected"},
        BadLayout{"object A: TA\n  Left 3\nend", "Layout line 2: '=' expected"},
        BadLayout{"object A: TA\n  Left = 3\n", "Layout line 3: property name expected"},
        BadLayout{"object A: TA\n  Caption = 'open\nend", "Layout line 2: closing quote expected"},
        BadLayout{"object A: TA\n  S = [a b]\nend", "Layout line 2: ']' expected"},
        BadLayout{"object A: TA\n  C = <x>\nend", "Layout line 2: 'item' or '>' expected"},
        BadLayout{"object A: TA\nend\nend", "Layout line 3: end of layout expected"},
        BadLayout{"object A: TA\n  N = 99999999999999999999\nend",
                  "Layout line 2: number out of range"},
        // A character with no code page 950 form (an emoji).
        BadLayout{"object A: TA\n  Caption = '\xf0\x9f\x98\x80'\nend",
                  "Layout line 2: text outside code page 950"}));

}  // namespace
}  // namespace components
