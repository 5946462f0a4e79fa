// The change log: every posted change counts, the log travels inside the
// packet in both forms, merging empties it, each entry is read with its
// before-image, and cancelling undoes all of it.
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

// The log as (kind, record's value, image's value) of field 0, "-" for none.
std::vector<std::string> LogOf(const cds_data* d) {
  std::vector<std::string> log;
  for (size_t i = 0; i < ChangeCount(d); ++i) {
    cds_change c{};
    EXPECT_EQ(Api().change_at(d, i, &c), CDS_OK);
    auto show = [&](cds_record_id id) {
      if (id == CDS_NO_RECORD) return std::string("-");
      cds_value v{};
      EXPECT_EQ(Api().get_logged_value(d, id, 0, &v), CDS_OK) << testsupport::LastError();
      return Show(v);
    };
    log.push_back(std::to_string(c.kind) + " " + show(c.record) + " " + show(c.image));
  }
  return log;
}

TEST(EngineChangeLogTest, EntriesAreReadWithTheirImagesBeforeAndAfterAReload) {
  for (cds_packet_form form : {CDS_FORM_BINARY, CDS_FORM_XML}) {
    DataPtr d = Create({{"n", CDS_FT_INT32}});
    for (int i = 1; i <= 3; ++i) Append(d.get(), {Int(i)});
    ASSERT_EQ(Api().merge_changes(d.get()), CDS_OK);
    std::vector<cds_value> v = {Int(20)};
    ASSERT_EQ(Api().modify(d.get(), At(d.get(), 1), v.data(), 1), CDS_OK);
    ASSERT_EQ(Api().remove(d.get(), At(d.get(), 2)), CDS_OK);
    const cds_record_id added = Append(d.get(), {Int(4)});
    v = {Int(40)};
    ASSERT_EQ(Api().modify(d.get(), added, v.data(), 1), CDS_OK);
    ASSERT_EQ(Api().remove(d.get(), added), CDS_OK);
    // An insertion and a modification name the record as it is now (a
    // deleted one too); a deletion names the record as it was deleted.
    const std::vector<std::string> expected = {"2 i20 i2", "3 - i3", "1 i40 -", "2 i40 i4",
                                               "3 - i40"};
    EXPECT_EQ(LogOf(d.get()), expected);
    DataPtr back = Reload(d.get(), form);
    EXPECT_EQ(LogOf(back.get()), expected);
    cds_change c{};
    EXPECT_EQ(Api().change_at(back.get(), 5, &c), CDS_NOT_FOUND);
    cds_value out{};
    EXPECT_EQ(Api().get_logged_value(back.get(), 1000, 0, &out), CDS_NOT_FOUND);
    EXPECT_EQ(Api().get_logged_value(back.get(), 0, 1, &out), CDS_INVALID_ARGUMENT);
  }
}

TEST(EngineChangeLogTest, CancellingRestoresTheBaseUnderAnOrdering) {
  for (cds_packet_form form : {CDS_FORM_BINARY, CDS_FORM_XML}) {
    DataPtr d = Create({{"n", CDS_FT_INT32}, {"s", CDS_FT_STRING, 20}});
    const std::string names[] = {"d", "b", "a", "c"};
    for (int i = 0; i < 4; ++i) Append(d.get(), {Int(i + 1), Bytes(names[i])});
    ASSERT_EQ(Api().merge_changes(d.get()), CDS_OK);
    const auto base = Table(d.get());
    const size_t byName = 1;
    ASSERT_EQ(Api().set_order(d.get(), &byName, 1), CDS_OK);
    // Changes made before and after a reload, the string values growing
    // the heap while images are copied back.
    const std::string longer(20, 'z');
    std::vector<cds_value> v = {Int(9), Bytes(longer)};
    ASSERT_EQ(Api().modify(d.get(), At(d.get(), 0), v.data(), 2), CDS_OK);
    ASSERT_EQ(Api().remove(d.get(), At(d.get(), 0)), CDS_OK);
    d = Reload(d.get(), form);
    ASSERT_EQ(Api().set_order(d.get(), &byName, 1), CDS_OK);
    const cds_record_id added = Append(d.get(), {Int(5), Bytes("e")});
    ASSERT_EQ(Api().modify(d.get(), At(d.get(), 0), v.data(), 2), CDS_OK);
    ASSERT_EQ(Api().remove(d.get(), added), CDS_OK);
    cds_record_id inserted = CDS_NO_RECORD;
    ASSERT_EQ(Api().insert(d.get(), CDS_NO_RECORD, v.data(), 2, &inserted), CDS_OK);

    ASSERT_EQ(Api().cancel_changes(d.get()), CDS_OK) << testsupport::LastError();
    EXPECT_EQ(ChangeCount(d.get()), 0u);
    // Still ordered by name...
    EXPECT_EQ(Show(Get(d.get(), At(d.get(), 0), 1)), "ba");
    EXPECT_EQ(Show(Get(d.get(), At(d.get(), 3), 1)), "bd");
    // ... and in the default order the records kept stay in theirs; the
    // deleted one (n=2, "b") comes back at the end.
    ASSERT_EQ(Api().set_order(d.get(), nullptr, 0), CDS_OK);
    const std::vector<std::vector<std::string>> restored = {base[0], base[2], base[3], base[1]};
    EXPECT_EQ(Table(d.get()), restored);
    DataPtr saved = Reload(d.get(), form);
    EXPECT_EQ(Table(saved.get()), restored);
    EXPECT_EQ(ChangeCount(saved.get()), 0u);
  }
}

TEST(EngineChangeLogTest, VersionTwoGivesItsTableWithoutTheLogEntries) {
  const cds_api* v2 = cds_get_api(2);
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->version, 2u);
  EXPECT_EQ(v2->size, offsetof(cds_api, change_at));
  EXPECT_EQ(v2->check_packet, Api().check_packet);
}

}  // namespace
}  // namespace enginetest
