// The engine's own copy of "the same name", run on the table that the
// layers above share: two fields with the same name are refused.

#include "EngineTestUtil.h"
#include "NameCases.h"

namespace enginetest {
namespace {

TEST(EngineNamesTest, TwoFieldsWithTheSameNameAreRefused) {
  for (const testsupport::NameCase& c : testsupport::NameCases()) {
    const cds_field_info fields[] = {{c.a.data(), c.a.size(), CDS_FT_INT32, 0, 0, 0},
                                     {c.b.data(), c.b.size(), CDS_FT_INT32, 0, 0, 0}};
    cds_data* data = nullptr;
    cds_status status = CDS_OK;
    ASSERT_EQ(Api().create_data(fields, 2, &data, &status), CDS_CREATE_OK);
    DataPtr owner(data);
    if (c.same) {
      EXPECT_EQ(status, CDS_INVALID_ARGUMENT) << c.a << " / " << c.b;
      EXPECT_NE(std::string(Api().last_error()).find("repeats the name"), std::string::npos)
          << Api().last_error();
    } else {
      EXPECT_EQ(status, CDS_OK) << c.a << " / " << c.b << ": " << Api().last_error();
    }
  }
}

}  // namespace
}  // namespace enginetest
