#include <gtest/gtest.h>

#include <string>

#include "core/Exceptions.h"
#include "core/String.h"

namespace {

struct Big5Case {
  const char* utf8;
  const char* big5;
};

// The program's literals and the folder name whose every second byte is 0x5C.
const Big5Case kLiterals[] = {
    {"開啟時間：", "\xb6\x7d\xb1\xd2\xae\xc9\xb6\xa1\xa1\x47"},
    {"秒", "\xac\xed"},
    {"沒加索引", "\xa8\x53\xa5\x5b\xaf\xc1\xa4\xde"},
    {"有加索引", "\xa6\xb3\xa5\x5b\xaf\xc1\xa4\xde"},
    {"新細明體", "\xb7\x73\xb2\xd3\xa9\xfa\xc5\xe9"},
    {"許功蓋", "\xb3\x5c\xa5\x5c\xbb\x5c"},
};

TEST(StringTest, LiteralsRoundTripThroughBig5) {
  for (const auto& c : kLiterals) {
    SCOPED_TRACE(c.utf8);
    core::String stored = core::FromUtf8(c.utf8);
    EXPECT_EQ(stored, core::String(c.big5));
    EXPECT_EQ(core::ToUtf8(stored), c.utf8);
    core::String strict;
    EXPECT_TRUE(core::TryFromUtf8(c.utf8, strict));
    EXPECT_EQ(strict, stored);
  }
}

TEST(StringTest, UnconvertibleCharactersBecomeQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* big5;
  };
  // Characters without a code page 950 form, and broken UTF-8: each
  // unconvertible character is one "?" and the rest survives.
  const Case cases[] = {
      {"a\xf0\x9f\x98\x80z", "a?z"},          // An emoji.
      {"\xe2\x82\xac", "\xa3\xe1"},           // The euro sign does exist in 950.
      {"a\xffz", "a?z"},                      // Not UTF-8 at all.
      {"\xe9\x96", "?"},                      // Cut short at the end.
      {"\xc3\xa9\xe7\xa7\x92", "?\xac\xed"},  // é then 秒.
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(core::FromUtf8(c.utf8), core::String(c.big5));
  }
  core::String out;
  EXPECT_FALSE(core::TryFromUtf8("a\xf0\x9f\x98\x80z", out));
  EXPECT_EQ(out, core::String("a?z"));

  // The other way: a lead byte with a byte that cannot follow it, and a lead
  // byte left alone at the end.
  EXPECT_EQ(core::ToUtf8("\x81 x"), "? x");
  EXPECT_EQ(core::ToUtf8("x\xa4"), "x?");
}

TEST(StringTest, LeadBytesOfCodePage950) {
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(core::IsLeadByte(static_cast<unsigned char>(byte)), byte >= 0x81 && byte <= 0xFE)
        << byte;
  }
}

TEST(StringTest, FormatAndComponentMessages) {
  EXPECT_EQ(core::Format("%s=%d", "n", 42), core::String("n=42"));
  std::string longText(5000, 'x');
  EXPECT_EQ(core::Format("<%s>", longText.c_str()).bytes(), "<" + longText + ">");
  EXPECT_EQ(core::ComponentMessage("ClientDataSet1", "Field 't1' not found"),
            core::String("ClientDataSet1: Field 't1' not found"));
}

TEST(StringTest, ExceptionsCarryTheirMessageAndClass) {
  core::EFCreateError error(core::String("Cannot create file /x/xxx.cds"));
  const core::Exception& base = error;
  EXPECT_EQ(base.Message(), core::String("Cannot create file /x/xxx.cds"));
  EXPECT_STREQ(base.what(), "Cannot create file /x/xxx.cds");
  EXPECT_STREQ(base.ClassName(), "EFCreateError");
  EXPECT_NE(dynamic_cast<const core::EFileStreamError*>(&base), nullptr);
  core::EOleSysError ole("OLE error 80004005", 0x80004005u);
  EXPECT_EQ(ole.ErrorCode(), 0x80004005u);
  EXPECT_STREQ(ole.ClassName(), "EOleSysError");
}

TEST(StringTest, PathsKeepTheSystemsBytesAndConvertOnlyForMessages) {
  const std::string utf8 = "/tmp/許功蓋/café/xxx.cds";
  for (const char* locale : {"", "C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    setenv("LC_ALL", locale, 1);
    EXPECT_EQ(core::ToSystemPath(core::FromSystemPath(utf8)), utf8);
    // 許功蓋 has code page 950 forms, é has none; bytes that are no UTF-8
    // at all are one "?" each.
    EXPECT_EQ(core::PathForMessage(core::String(utf8)), core::FromUtf8("/tmp/許功蓋/caf?/xxx.cds"));
    EXPECT_EQ(core::PathForMessage(core::String("/a\xff\xfe/b")), core::String("/a?"
                                                                               "?/b"));
    EXPECT_FALSE(core::SystemUsesCp950());
  }
  unsetenv("LC_ALL");
}

}  // namespace
