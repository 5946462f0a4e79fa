// get_values: a field's values for a run of positions of the ordering in
// force, which must be what get_value gives record by record, in the
// default order that is still the slots' own, after a deletion has made it
// another, and under an ordering; and its refusals.
#include <cstddef>

#include "EngineTestUtil.h"

namespace enginetest {
namespace {

// Every field's values for positions [from, from + count) as get_values
// gives them, shown, next to get_value's.
void ExpectRunsMatchValues(const cds_data* d, size_t from, size_t count, const char* state) {
  for (size_t field = 0; field < AllTypeFields().size(); ++field) {
    std::vector<cds_value> run(count + 1);
    run.back() = Int(777);  // past the run: must stay untouched
    ASSERT_EQ(Api().get_values(d, field, from, count, run.data()), CDS_OK) << Api().last_error();
    EXPECT_EQ(Show(run.back()), "i777");
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(Show(run[i]), Show(Get(d, At(d, from + i), field)))
          << state << ": field " << field << ", position " << from + i;
    }
  }
}

TEST(EngineValueRunsTest, ARunIsWhatGetValueGivesPositionByPosition) {
  DataPtr d = Create(AllTypeFields());
  // Rows that differ, with nulls in every field: the three sample rows over
  // and over, their 32-bit integers made distinct and falling.
  for (int copy = 0; copy < 300; ++copy) {
    for (std::vector<cds_value> row : AllTypeRows()) {
      if (row[3].kind == CDS_VK_INT) row[3] = Int(100000 - copy * 2 - (row[2].u.i > 0 ? 1 : 0));
      Append(d.get(), row);
    }
  }
  const size_t n = Count(d.get());
  ExpectRunsMatchValues(d.get(), 0, n, "default order");
  ExpectRunsMatchValues(d.get(), 7, 600, "default order, a middle run");

  for (const size_t position : {size_t{0}, size_t{5}, size_t{400}}) {
    ASSERT_EQ(Api().remove(d.get(), At(d.get(), position)), CDS_OK);
  }
  ExpectRunsMatchValues(d.get(), 0, Count(d.get()), "after deletions");

  const size_t keys[] = {3, 0};
  ASSERT_EQ(Api().set_order(d.get(), keys, 2), CDS_OK) << Api().last_error();
  ExpectRunsMatchValues(d.get(), 0, Count(d.get()), "ordered");
  ExpectRunsMatchValues(d.get(), Count(d.get()) - 1, 1, "ordered, the last record");
}

TEST(EngineValueRunsTest, RefusesWhatGetValueRefuses) {
  DataPtr d = AllTypeData();
  const size_t n = Count(d.get());
  std::vector<cds_value> out(n + 1, Int(5));
  const auto untouched = [&] {
    for (const cds_value& v : out) EXPECT_EQ(Show(v), "i5");
  };
  EXPECT_EQ(Api().get_values(nullptr, 0, 0, 1, out.data()), CDS_INVALID_ARGUMENT);
  EXPECT_EQ(Api().get_values(d.get(), 0, 0, 1, nullptr), CDS_INVALID_ARGUMENT);
  EXPECT_EQ(Api().get_values(d.get(), 15, 0, 1, out.data()), CDS_INVALID_ARGUMENT);
  EXPECT_NE(std::string(Api().last_error()).find("Field index 15 out of range"), std::string::npos);
  EXPECT_EQ(Api().get_values(d.get(), 0, 1, n, out.data()), CDS_NOT_FOUND);
  EXPECT_EQ(Api().get_values(d.get(), 0, n + 1, 0, out.data()), CDS_NOT_FOUND);
  EXPECT_EQ(Api().get_values(d.get(), 0, 2, 2, out.data()), CDS_NOT_FOUND);
  EXPECT_STREQ(Api().last_error(), "No 2 records from position 2 (3 records)");
  EXPECT_EQ(Api().get_values(d.get(), 0, 2, SIZE_MAX, out.data()), CDS_NOT_FOUND);
  untouched();
  // No values asked for: nothing written, no place needed, at any position
  // up to the end.
  EXPECT_EQ(Api().get_values(d.get(), 0, n, 0, nullptr), CDS_OK);
  EXPECT_EQ(Api().get_values(d.get(), 0, n, 0, out.data()), CDS_OK);
  untouched();
}

TEST(EngineValueRunsTest, VersionThreeGivesItsTableWithoutTheRuns) {
  const cds_api* v3 = cds_get_api(3);
  ASSERT_NE(v3, nullptr);
  EXPECT_EQ(v3->version, 3u);
  EXPECT_EQ(v3->size, offsetof(cds_api, get_values));
  EXPECT_EQ(v3->save_streamed, Api().save_streamed);
}

}  // namespace
}  // namespace enginetest
