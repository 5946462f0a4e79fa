// What happens to the file around failures: edits kept after a failed save
// reach the file at the end, a failed open does not rewrite the bytes it
// has just read, the file is locked against outside writers while open,
// and the tools' read-only mode never writes at all.

#include <sys/stat.h>
#include <unistd.h>

#include "DataTestSupport.h"
#include "core/OpenedFile.h"
#include "data/TField.h"

namespace datatest {
namespace {

using Texts = std::vector<std::string>;

struct stat StatOf(const core::String& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path.bytes();
  return st;
}

std::vector<std::string> destroyFailures;
void RecordDestroyFailure(const core::Exception& error) {
  destroyFailures.push_back(std::string(error.ClassName()) + ": " + error.Message().bytes());
}

class KeptDataTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    WriteDefaultPacket(file);
    destroyFailures.clear();
    data::TClientDataSet::SetDestroyErrorHandler(&RecordDestroyFailure);
  }
  void TearDown() override { data::TClientDataSet::SetDestroyErrorHandler(nullptr); }
  Texts NamesInFile() {
    auto reader = NewDataSet(file);
    reader->SetFileUse(data::FileUse::kRead);
    reader->Open();
    return Column(*reader, "name");
  }
  void InsertName(data::TClientDataSet& ds, const char* name) {
    ds.Insert();
    ds.FieldByName("t1").SetText("9");
    ds.FieldByName("name").SetText(name);
    ds.Post();
  }
  // Opens, applies `edit`, and fails the close on a read-only file.
  std::unique_ptr<data::TClientDataSet> KeptAfterAFailedClose(
      const std::function<void(data::TClientDataSet&)>& edit) {
    auto ds = NewDataSet(file);
    ds->Open();
    edit(*ds);
    EXPECT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(Failure([&] { ds->Close(); }), "EFCreateError: Cannot create file " + file.bytes());
    EXPECT_EQ(::chmod(file.c_str(), 0644), 0);
    return ds;
  }
  core::String file{dir / "xxx.cds"};
};

TEST_F(KeptDataTest, PostedChangesKeptAfterAFailedSaveAreWrittenAtTheEnd) {
  auto ds = KeptAfterAFailedClose([&](data::TClientDataSet& d) { InsertName(d, "new"); });
  ASSERT_FALSE(ds->Active());
  ds.reset();
  EXPECT_TRUE(destroyFailures.empty()) << destroyFailures[0];
  EXPECT_EQ(NamesInFile(), (Texts{"new", "c", "a", "b"}));
}

// The same save as at any end: its failure goes to the handler.
TEST_F(KeptDataTest, TheEndsSaveOfKeptChangesReportsItsFailure) {
  auto ds = KeptAfterAFailedClose([&](data::TClientDataSet& d) { InsertName(d, "new"); });
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ds.reset();
  EXPECT_EQ(destroyFailures, (Texts{"EFCreateError: Cannot create file " + file.bytes()}));
}

// Kept data without posted changes holds nothing the file lacks: the file
// stays as it is, even when someone else has changed it meanwhile.
TEST_F(KeptDataTest, KeptDataWithoutChangesLeavesTheFileAlone) {
  auto ds = KeptAfterAFailedClose([](data::TClientDataSet&) {});
  WriteText(file, "written elsewhere");
  ds.reset();
  EXPECT_TRUE(destroyFailures.empty());
  EXPECT_EQ(ReadText(file), "written elsewhere");
}

// A failed open's clean-up that would write the bytes just read writes
// nothing: the file keeps its inode and links, and the failure reported is
// the open's own even where the file could not be written.
TEST_F(KeptDataTest, AFailedOpenDoesNotRewriteWhatItRead) {
  const std::string damaged = "not a data packet";
  WriteText(file, damaged);
  const core::String link{dir / "link.cds"};
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  const struct stat before = StatOf(file);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  auto ds = NewDataSet(file);
  const std::string failure = Failure([&] { ds->Open(); });
  EXPECT_EQ(failure.rfind("EDBClient: ", 0), 0u) << failure;
  const struct stat after = StatOf(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(ReadText(file), damaged);

  // A valid file whose open fails on its index: the same data serialized
  // again is the same bytes, so nothing is written either.
  ASSERT_EQ(::unlink(link.c_str()), 0);
  ASSERT_EQ(::unlink(file.c_str()), 0);
  WriteDefaultPacket(file);
  const struct stat valid = StatOf(file);
  ds->SetIndexFieldNames("nosuch");
  EXPECT_EQ(Failure([&] { ds->Open(); }),
            "EDatabaseError: ClientDataSet1: Field 'nosuch' not found");
  EXPECT_EQ(StatOf(file).st_ino, valid.st_ino);
}

// Bytes that differ from what was read are still written: here the clean-up
// writes the packet held from an earlier open into a file emptied since.
TEST_F(KeptDataTest, AFailedOpenStillWritesWhatTheFileLacks) {
  auto ds = NewDataSet(file);
  ds->SetIndexFieldNames("nosuch");
  EXPECT_NE(Failure([&] { ds->Open(); }), "");
  WriteText(file, "");
  EXPECT_EQ(Failure([&] { ds->Open(); }),
            "EDatabaseError: ClientDataSet1: Field 'nosuch' not found");
  EXPECT_EQ(NamesInFile(), (Texts{"c", "a", "b"}));
}

TEST_F(KeptDataTest, AnOpenDataSetKeepsOutsideWritersOut) {
  auto ds = NewDataSet(file);
  ds->Open();
  EXPECT_THROW(core::OpenedFile writer(file, core::OpenedFile::Purpose::kChange),
               core::EFOpenError);
  ds->Close();
  EXPECT_NO_THROW(core::OpenedFile writer(file, core::OpenedFile::Purpose::kChange));
  // Kept data is still to be written: the writers stay out.
  auto kept = KeptAfterAFailedClose([&](data::TClientDataSet& d) { InsertName(d, "new"); });
  EXPECT_THROW(core::OpenedFile writer(file, core::OpenedFile::Purpose::kChange),
               core::EFOpenError);
}

TEST_F(KeptDataTest, TheReadOnlyFileModeNeverWrites) {
  const std::string bytes = ReadText(file);
  const ino_t inode = StatOf(file).st_ino;
  {
    auto ds = NewDataSet(file);
    ds->SetFileUse(data::FileUse::kRead);
    ds->Open();
    EXPECT_NO_THROW(
        core::OpenedFile writer(file, core::OpenedFile::Purpose::kChange));  // holds no lock
    InsertName(*ds, "new");
    ds->Close();
    ds->Open();
    InsertName(*ds, "newer");
  }
  EXPECT_EQ(ReadText(file), bytes);
  EXPECT_EQ(StatOf(file).st_ino, inode);

  // Nor does a failed open's clean-up, which would otherwise create the
  // missing file empty.
  const core::String missing{dir / "missing.cds"};
  auto ds = NewDataSet(missing);
  ds->SetFileUse(data::FileUse::kRead);
  EXPECT_EQ(Failure([&] { ds->Open(); }),
            "EDatabaseError: ClientDataSet1: Missing data provider or data packet");
  EXPECT_FALSE(Exists(missing));
}

}  // namespace
}  // namespace datatest
