// Closing, saving and the destroy path: what
// reaches the file, when, and what a failing save leaves behind.

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DataTestSupport.h"
#include "core/FileIo.h"
#include "data/TField.h"

namespace datatest {
namespace {

using Texts = std::vector<std::string>;

class CloseSaveTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    WriteDefaultPacket(file);
  }
  // The names in the file, read by a dataset of its own.
  Texts NamesInFile(const core::String& path) {
    // A reader, which reads beside the dataset that holds the file and
    // never writes it.
    auto reader = NewDataSet(path);
    reader->SetFileUse(data::FileUse::kRead);
    reader->Open();
    return Column(*reader, "name");
  }
  void RenameFirst(data::TClientDataSet& ds, const char* name) {
    ds.First();
    ds.Edit();
    ds.FieldByName("name").SetText(name);
    ds.Post();
  }
  core::String file{dir / "xxx.cds"};
};

TEST_F(CloseSaveTest, ClosingAClosedDataSetDoesNothing) {
  const core::String missing{dir / "missing.cds"};
  auto ds = NewDataSet(missing);
  AttachedLink link(*ds);
  ds->Close();
  EXPECT_FALSE(Exists(missing));
  EXPECT_TRUE(link.events.empty());
}

// The links hear "inactive" before the file is written; a record still
// being edited is dropped, not posted.
TEST_F(CloseSaveTest, LinksHearTheCloseBeforeTheSaveAndPendingEditsAreLost) {
  auto ds = NewDataSet(file);
  AttachedLink link(*ds);
  link.watchFile = file;
  ds->Open();
  RenameFirst(*ds, "posted");
  const std::string beforeClose = ReadText(file);
  ds->Next();
  ds->Edit();
  ds->FieldByName("name").SetText("still typing");
  link.Clear();

  ds->Close();

  EXPECT_EQ(link.events, (Texts{"inactive", "not editing"}));
  EXPECT_EQ(link.fileAtInactive, beforeClose);
  EXPECT_FALSE(ds->Modified());
  EXPECT_EQ(NamesInFile(file), (Texts{"posted", "a", "b"}));
}

// A close rewrites the whole file even when nothing changed, so a change
// another program made meanwhile is overwritten.
TEST_F(CloseSaveTest, EveryCloseOfAnOpenDataSetRewritesTheFile) {
  auto ds = NewDataSet(file);
  for (int press = 0; press < 2; ++press) {
    ds->Close();
    ds->Open();
    WriteText(file, "changed by another program");
  }
  ds->Close();
  EXPECT_EQ(NamesInFile(file), (Texts{"c", "a", "b"}));
}

TEST_F(CloseSaveTest, PostedChangesReachTheFileAtTheNextCloseAndAtDestruction) {
  auto ds = NewDataSet(file);
  ds->Open();
  RenameFirst(*ds, "first");
  EXPECT_EQ(NamesInFile(file), (Texts{"c", "a", "b"}));  // not before the close
  ds->Close();
  EXPECT_EQ(NamesInFile(file), (Texts{"first", "a", "b"}));

  ds->Open();
  ds->Last();
  ds->Delete();
  ds.reset();  // destruction saves an open dataset
  EXPECT_EQ(NamesInFile(file), (Texts{"first", "a"}));
}

TEST_F(CloseSaveTest, DestroyingAClosedDataSetLeavesTheFileAlone) {
  WriteText(file, "sentinel");
  { auto neverOpened = NewDataSet(file); }
  EXPECT_EQ(ReadText(file), "sentinel");

  WriteText(file, "");
  {
    auto failed = NewDataSet(file);
    EXPECT_NE(Failure([&] { failed->Open(); }), "");
    WriteText(file, "sentinel");
  }
  EXPECT_EQ(ReadText(file), "sentinel");
}

// The close keeps what it serialized: an open that then finds no file, or
// an empty one, works on it.
TEST_F(CloseSaveTest, TheCloseKeepsItsDataForAnOpenThatFindsNone) {
  auto ds = NewDataSet(file);
  ds->Open();
  RenameFirst(*ds, "kept");
  ds->Close();
  ASSERT_EQ(::unlink(file.c_str()), 0);
  ds->Open();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"kept", "a", "b"}));
  ds->Close();
  WriteText(file, "");
  ds->Open();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"kept", "a", "b"}));
}

TEST_F(CloseSaveTest, TheFormFollowsTheExtensionLowerCased) {
  const std::pair<const char*, bool> cases[] = {
      {"a.xml", true}, {"b.XML", true}, {"c.cds", false}, {"d.xml.cds", false}, {"e", false}};
  for (const auto& [name, xml] : cases) {
    SCOPED_TRACE(name);
    const core::String path{dir / name};
    WriteDefaultPacket(path);
    auto ds = NewDataSet(path);
    ds->Open();
    ds->Close();
    const std::string bytes = ReadText(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("<?xml") == 0 || bytes[0] == '<', xml);
    EXPECT_EQ(NamesInFile(path), (Texts{"c", "a", "b"}));
  }
}

// A read-only file: the close fails but leaves the data and the fields; the
// next open works on them; the close after it fails again; and so on.
TEST_F(CloseSaveTest, ReadOnlyFileAlternatesBetweenFailedCloseAndOpenOnKeptData) {
  auto ds = NewDataSet(file);
  ds->Open();
  RenameFirst(*ds, "in memory");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string onDisk = ReadText(file);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Failure([&] { ds->Close(); }), "EFCreateError: Cannot create file " + file.bytes());
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->FieldCount(), 2);
    EXPECT_EQ(ReadText(file), onDisk);
    ds->Open();
    EXPECT_EQ(Column(*ds, "name"), (Texts{"in memory", "a", "b"}));
  }
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ds->Close();
  EXPECT_EQ(NamesInFile(file), (Texts{"in memory", "a", "b"}));
}

// Data kept by a failed close survives an open that cannot read the file:
// it was never saved, and the unreadable entry is not replaced either.
TEST_F(CloseSaveTest, KeptDataSurvivesAnOpenThatCannotReadTheFile) {
  auto ds = NewDataSet(file);
  ds->Open();
  RenameFirst(*ds, "never saved");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_NE(Failure([&] { ds->Close(); }), "");
  ASSERT_EQ(::unlink(file.c_str()), 0);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(Failure([&] { ds->Open(); }), "EFOpenError: Cannot open file " + file.bytes());
  ASSERT_EQ(::unlink(file.c_str()), 0);
  ds->Open();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"never saved", "a", "b"}));
  ds->Close();
  EXPECT_EQ(NamesInFile(file), (Texts{"never saved", "a", "b"}));
}

// A full disk: the message names the file, the old file stays whole, and
// the data stays in memory for the next open.
class FullDisk : public core::FileIo {
 public:
  ssize_t Write(int, const void*, std::size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

TEST_F(CloseSaveTest, AFullDiskIsReportedWithTheFileAndLeavesTheOldFile) {
  auto ds = NewDataSet(file);
  ds->Open();
  RenameFirst(*ds, "unsaved");
  const std::string before = ReadText(file);
  FullDisk fullDisk;
  core::SetFileIo(&fullDisk);
  const std::string failure = Failure([&] { ds->Close(); });
  core::SetFileIo(nullptr);
  EXPECT_EQ(failure.rfind("EWriteError: Cannot write file " + file.bytes() + ": ", 0), 0u)
      << failure;
  EXPECT_EQ(ReadText(file), before);
  ds->Open();
  EXPECT_EQ(Column(*ds, "name"), (Texts{"unsaved", "a", "b"}));
}

std::vector<std::string> destroyFailures;
void RecordDestroyFailure(const core::Exception& error) {
  destroyFailures.push_back(std::string(error.ClassName()) + ": " + error.Message().bytes());
}

TEST_F(CloseSaveTest, ASaveThatFailsAtDestructionGoesToTheHandler) {
  destroyFailures.clear();
  data::TClientDataSet::SetDestroyErrorHandler(&RecordDestroyFailure);
  {
    auto ds = NewDataSet(file);
    ds->Open();
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  }
  data::TClientDataSet::SetDestroyErrorHandler(nullptr);
  EXPECT_EQ(destroyFailures, (Texts{"EFCreateError: Cannot create file " + file.bytes()}));
}

TEST_F(CloseSaveTest, SaveToFileWritesTheCurrentDataElsewhere) {
  auto ds = NewDataSet(file);
  ds->Open();
  RenameFirst(*ds, "copy");
  const core::String copy{dir / "copy.cds"};
  ds->SaveToFile(copy);
  EXPECT_EQ(NamesInFile(copy), (Texts{"copy", "a", "b"}));
  EXPECT_EQ(NamesInFile(file), (Texts{"c", "a", "b"}));
}

}  // namespace
}  // namespace datatest
