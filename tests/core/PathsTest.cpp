// The parts of a path: one rule for the folder, the base name, the stem and
// the extension, which every layer asks.

#include "core/Paths.h"

#include <gtest/gtest.h>

namespace {

TEST(PathsTest, EachPartOfAPath) {
  struct Case {
    const char* path;
    const char* folder;
    const char* toOpen;
    const char* base;
    const char* stem;
    const char* extension;
  };
  const Case cases[] = {
      {"/d/xxx.cds", "/d/", "/d/", "xxx.cds", "xxx", ".cds"},
      {"xxx.cds", "", ".", "xxx.cds", "xxx", ".cds"},
      {"/xxx", "/", "/", "xxx", "xxx", ""},
      {"a.d/noext", "a.d/", "a.d/", "noext", "noext", ""},
      {"d/a.tar.gz", "d/", "d/", "a.tar.gz", "a.tar", ".gz"},
      {"d/.profile", "d/", "d/", ".profile", ".profile", ".profile"},
      {"d/", "d/", "d/", "", "", ""},
      {"", "", ".", "", "", ""},
      // Every character of this folder ends in the byte 0x5C; "/" and "."
      // never stand inside a double-byte character.
      {"/\xb3\x5c\xa5\x5c/\xbb\x5c.cds", "/\xb3\x5c\xa5\x5c/", "/\xb3\x5c\xa5\x5c/", "\xbb\x5c.cds",
       "\xbb\x5c", ".cds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(core::FolderOf(c.path), c.folder);
    EXPECT_EQ(core::FolderToOpen(c.path), c.toOpen);
    EXPECT_EQ(core::BaseNameOf(c.path), c.base);
    EXPECT_EQ(core::StemOf(c.path), c.stem);
    EXPECT_EQ(core::ExtensionOf(c.path), c.extension);
  }
}

TEST(PathsTest, OnlyTheXmlExtensionChoosesTheXmlForm) {
  for (const char* name : {"a.xml", "a.XML", "a.Xml", "dir/b.c.xml", ".xml"}) {
    EXPECT_TRUE(core::HasXmlExtension(name)) << name;
  }
  for (const char* name : {"a.cds", "a.xmlx", "a.xm", "axml", "dir.xml/a", "a.xml.cds", ""}) {
    EXPECT_FALSE(core::HasXmlExtension(name)) << name;
  }
  EXPECT_TRUE(core::HasExtension("d/chart.PNG", ".png"));
  EXPECT_TRUE(core::HasExtension("d/chart.png", ".PNG"));
  EXPECT_FALSE(core::HasExtension("d/chart.png.svg", ".png"));
}

}  // namespace
