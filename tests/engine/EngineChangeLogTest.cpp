// The change log: every posted change counts, the log travels inside the
// packet in both forms, and merging empties it.
#include "EngineTestUtil.h"

namespace enginetest {
namespace {

DataPtr Reload(cds_data* d, cds_packet_form form) {
  std::string error;
  DataPtr back = Load(Save(d, form), &error);
  EXPECT_TRUE(back) << error;
  return back;
}

TEST(EngineChangeLogTest, EveryPostedChangeIsCountedAndSurvivesReloads) {
  for (cds_packet_form form : {CDS_FORM_BINARY, CDS_FORM_XML}) {
    DataPtr d = AllTypeData();  // three insertions
    EXPECT_EQ(ChangeCount(d.get()), 3u);
    ASSERT_EQ(Api().merge_changes(d.get()), CDS_OK);
    EXPECT_EQ(ChangeCount(d.get()), 0u);

    d = Reload(d.get(), form);
    EXPECT_EQ(ChangeCount(d.get()), 0u);
    auto rows = AllTypeRows();
    ASSERT_EQ(Api().modify(d.get(), At(d.get(), 0), rows[2].data(), rows[2].size()), CDS_OK);
    ASSERT_EQ(Api().remove(d.get(), At(d.get(), 1)), CDS_OK);
    cds_record_id id;
    ASSERT_EQ(Api().insert(d.get(), At(d.get(), 0), rows[1].data(), rows[1].size(), &id), CDS_OK);
    ASSERT_EQ(Api().modify(d.get(), id, rows[0].data(), rows[0].size()), CDS_OK);
    ASSERT_EQ(Api().remove(d.get(), id), CDS_OK);
    EXPECT_EQ(ChangeCount(d.get()), 5u);
    const auto table = Table(d.get());

    DataPtr once = Reload(d.get(), form);
    EXPECT_EQ(ChangeCount(once.get()), 5u);
    EXPECT_EQ(Table(once.get()), table);
    // The log and its before-images are carried whole: a second trip gives
    // the same packet, and further changes add to the loaded log.
    EXPECT_EQ(Save(once.get(), form), Save(d.get(), form));
    ASSERT_EQ(Api().remove(once.get(), At(once.get(), 0)), CDS_OK);
    DataPtr twice = Reload(once.get(), form);
    EXPECT_EQ(ChangeCount(twice.get()), 6u);

    ASSERT_EQ(Api().merge_changes(twice.get()), CDS_OK);
    DataPtr merged = Reload(twice.get(), form);
    EXPECT_EQ(ChangeCount(merged.get()), 0u);
    EXPECT_EQ(Table(merged.get()), Table(twice.get()));
  }
}

TEST(EngineChangeLogTest, MergedImagesAreLeftOutOfThePacket) {
  DataPtr d = Create({{"s", CDS_FT_STRING, 100}});
  const std::string big(100, 'x');
  cds_record_id id = Append(d.get(), {Bytes(big)});
  ASSERT_EQ(Api().merge_changes(d.get()), CDS_OK);
  const size_t base = Save(d.get(), CDS_FORM_BINARY).size();
  std::vector<cds_value> v = {Bytes(big)};
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Api().modify(d.get(), id, v.data(), 1), CDS_OK);
  EXPECT_GT(Save(d.get(), CDS_FORM_BINARY).size(), base + 10 * 100);
  ASSERT_EQ(Api().merge_changes(d.get()), CDS_OK);
  EXPECT_EQ(Save(d.get(), CDS_FORM_BINARY).size(), base);
}

}  // namespace
}  // namespace enginetest
