// Orderings: every type sorts as the comparison rules say (checked against
// a plain stable sort on a reference comparison), ties keep the default
// order, positions answer both ways, and posted changes keep it all right.
#include <algorithm>
#include <map>
#include <random>

#include "EngineTestUtil.h"

namespace enginetest {
namespace {

// The reference: nulls first, then by kind's natural order; bytes unsigned,
// a prefix first. Wide strings compare by code unit.
int Compare(const cds_value& a, const cds_value& b, cds_field_type type) {
  // A null counts as 0 and a value as 1, so null against a value gives -1, the reverse gives 1,
  // and two nulls give 0, a tie. This has to come first, because a null has no value for the lines
  // below to read.
  if (a.kind == CDS_VK_NULL || b.kind == CDS_VK_NULL) {
    return (a.kind == CDS_VK_NULL ? 0 : 1) - (b.kind == CDS_VK_NULL ? 0 : 1);
  }
  if (a.kind == CDS_VK_INT) return a.u.i < b.u.i ? -1 : a.u.i > b.u.i;
  // 0.0 and -0.0 are neither less nor greater than each other, so they tie and keep the default
  // order. RandomData mixes both in to exercise this.
  if (a.kind == CDS_VK_DOUBLE) return a.u.d < b.u.d ? -1 : a.u.d > b.u.d;
  const auto* x = static_cast<const uint8_t*>(a.u.bytes.data);
  const auto* y = static_cast<const uint8_t*>(b.u.bytes.data);
  const size_t step = type == CDS_FT_WIDESTRING ? 2 : 1;
  // The bound stops before a unit that would run past the shorter value, so neither buffer is read
  // beyond its size.
  for (size_t i = 0; i + step <= std::min(a.u.bytes.size, b.u.bytes.size); i += step) {
    // A wide unit is put together low byte first: the bytes 00 01 make 256 and FF 00 make 255, so
    // FF 00 sorts first although its first byte is larger.
    unsigned ux = step == 2 ? x[i] | (x[i + 1] << 8) : x[i];
    unsigned uy = step == 2 ? y[i] | (y[i + 1] << 8) : y[i];
    if (ux != uy) return ux < uy ? -1 : 1;
  }
  return a.u.bytes.size < b.u.bytes.size ? -1 : a.u.bytes.size > b.u.bytes.size;
}

// Reads whichever order is in force, so a test that needs the default order must call this before
// set_order or after clearing the ordering.
std::vector<cds_record_id> Ids(const cds_data* d) {
  std::vector<cds_record_id> ids;
  for (size_t p = 0; p < Count(d); ++p) ids.push_back(At(d, p));
  return ids;
}

// What the ordering on `fields` must be: a stable sort of the default order.
std::vector<cds_record_id> Expected(const cds_data* d, const std::vector<size_t>& fields,
                                    std::vector<cds_record_id> default_order) {
  // The list came in by value, so the caller's default order stays intact for the next ordering.
  // Records equal in each listed field compare false both ways, and the stable sort then leaves
  // them in default order.
  std::stable_sort(default_order.begin(), default_order.end(),
                   [&](cds_record_id a, cds_record_id b) {
                     for (size_t f : fields) {
                       cds_field_info info{};
                       // EXPECT rather than ASSERT, since a fatal assertion returns void and this
                       // lambda must return a bool.
                       EXPECT_EQ(Api().field_info(d, f, &info), CDS_OK);
                       int c = Compare(Get(d, a, f), Get(d, b, f), info.type);
                       if (c != 0) return c < 0;
                     }
                     return false;
                   });
  return default_order;
}

// A failed ASSERT here leaves only this helper; the calling test carries on. Starting `back` at
// SIZE_MAX makes a call that reports success without writing a position fail the comparison.
void ExpectPositionsAgree(const cds_data* d) {
  for (size_t p = 0; p < Count(d); ++p) {
    size_t back = SIZE_MAX;
    ASSERT_EQ(Api().position_of(d, At(d, p), &back), CDS_OK);
    ASSERT_EQ(back, p);
  }
}

// Random values with many ties and nulls, so the tie rules are exercised.
DataPtr RandomData(size_t rows, unsigned seed) {
  DataPtr d = Create(AllTypeFields());
  std::mt19937_64 rng(seed);
  // Being static, the strings outlive the call, but the next call clears them.
  static std::vector<std::string> texts;  // keeps the bytes alive
  texts.clear();
  // Each row makes exactly four texts, since text() runs even when maybe() then picks null.
  // Reserving them all up front prevents a reallocation, which would move short strings and leave
  // the values already pointing at them dangling.
  texts.reserve(rows * 4);
  // The explicit length keeps the zero byte and what follows it; without it the literal would end
  // after "ab".
  const std::string alphabet = std::string("ab\0\xff\x80 ", 6);
  // `max` counts units, not bytes: text(4, 2) gives 0, 2, 4, 6 or 8 bytes, so a wide string never
  // ends in half a unit.
  auto text = [&](size_t max, size_t unit) {
    std::string s;
    size_t len = rng() % (max + 1);
    for (size_t i = 0; i < len * unit; ++i) s += alphabet[rng() % alphabet.size()];
    texts.push_back(s);
    return Bytes(texts.back());
  };
  for (size_t r = 0; r < rows; ++r) {
    auto maybe = [&](cds_value v) { return rng() % 5 == 0 ? Null() : v; };
    // The cast comes before the subtraction, which would wrap in unsigned arithmetic. The result
    // runs from -3 to 3, so the products below stay in range: 3 * 700000000 is 2100000000, under
    // the 32-bit limit of 2147483647.
    const int64_t small = static_cast<int64_t>(rng() % 7) - 3;
    // One value for each field, in field order, 0 to 14. Field 6 holds the row number and is never
    // null, so it has no ties; the others repeat values or hold nulls.
    std::vector<cds_value> v = {maybe(text(10, 1)),
                                maybe(text(4, 2)),
                                maybe(Int(small * 10000)),
                                maybe(Int(small * 700000000)),
                                maybe(Int(small * (INT64_MAX / 4))),
                                maybe(Int(rng() % 4 * 20000)),
                                Int(static_cast<int64_t>(r + 1)),
                                maybe(Int(rng() % 2)),
                                maybe(Double(small == 0 && rng() % 2 ? -0.0 : small * 0.5)),
                                maybe(Double(small * -1e10)),
                                maybe(Int(1 + rng() % 3)),
                                maybe(Int(rng() % 3 * 1000)),
                                maybe(Double(small + 4.25)),  // a date-time: day 1 and on
                                maybe(text(12, 1)),
                                maybe(text(3, 1))};
    Append(d.get(), v);
  }
  return d;
}

TEST(EngineOrderingTest, EveryTypeSortsByTheRulesAndStably) {
  DataPtr d = RandomData(400, 7);
  const auto default_order = Ids(d.get());
  for (size_t f = 0; f < AllTypeFields().size(); ++f) {
    // Each ordering replaces the last one, and ties must fall back to the default order, not to
    // the order left by the previous field.
    ASSERT_EQ(Api().set_order(d.get(), &f, 1), CDS_OK);
    EXPECT_EQ(Ids(d.get()), Expected(d.get(), {f}, default_order)) << "field " << f;
    ExpectPositionsAgree(d.get());
  }
}

TEST(EngineOrderingTest, SeveralFieldsSortInListOrder) {
  DataPtr d = RandomData(300, 11);
  const auto default_order = Ids(d.get());
  // Most lists lead with a field of few distinct values, so the later fields have many ties to
  // settle.
  const std::vector<std::vector<size_t>> lists = {{7, 0}, {10, 2, 13}, {0, 1, 8}, {14, 7}};
  for (const auto& fields : lists) {
    ASSERT_EQ(Api().set_order(d.get(), fields.data(), fields.size()), CDS_OK);
    EXPECT_EQ(Ids(d.get()), Expected(d.get(), fields, default_order));
  }
  // An empty field list removes the ordering and brings the default order back.
  ASSERT_EQ(Api().set_order(d.get(), nullptr, 0), CDS_OK);
  EXPECT_EQ(Ids(d.get()), default_order);
  // The fields are numbered 0 to 14, so 15 is the first index past the end.
  size_t bad = 15;
  EXPECT_EQ(Api().set_order(d.get(), &bad, 1), CDS_INVALID_ARGUMENT);
}

TEST(EngineOrderingTest, StringsCompareByBytesBeyondTheirPrefix) {
  DataPtr d = Create({{"s", CDS_FT_STRING, 20}});
  const std::vector<std::string> texts = {
      "abcdefghZ", "abcdefgh", "abcdefghA", "abcdefgh",    std::string("ab\0", 3),
      "ab",        "\xb0",     "",          "abcdefgh\x01"};
  for (const auto& t : texts) Append(d.get(), {Bytes(t)});
  size_t f = 0;
  ASSERT_EQ(Api().set_order(d.get(), &f, 1), CDS_OK);
  std::vector<std::string> got;
  for (size_t p = 0; p < Count(d.get()); ++p) {
    cds_value v = Get(d.get(), At(d.get(), p), 0);
    got.emplace_back(static_cast<const char*>(v.u.bytes.data), v.u.bytes.size);
  }
  // "ab" precedes "ab" plus a zero byte because a prefix sorts first. "\xb0" comes last because
  // bytes compare unsigned; as a signed char it would be negative and sort before the letters.
  const std::vector<std::string> want = {"",          "ab",        std::string("ab\0", 3),
                                         "abcdefgh",  "abcdefgh",  "abcdefgh\x01",
                                         "abcdefghA", "abcdefghZ", "\xb0"};
  EXPECT_EQ(got, want);
  // Ids here match the append order from 0, so the two "abcdefgh" texts are records 1 and 3.
  EXPECT_EQ(At(d.get(), 3), 1u);  // the tie keeps the default order
  EXPECT_EQ(At(d.get(), 4), 3u);
}

// With many records the slot number takes more of the sort word, so strings
// that differ only in the sixth byte's lowest bit, or later, must still be
// told apart by their whole values, in long runs of ties and in short ones.
TEST(EngineOrderingTest, ManyRecordsSortStringsPastTheirSharedPrefix) {
  DataPtr d = Create({{"s", CDS_FT_STRING, 8}});
  std::mt19937_64 rng(5);
  std::vector<std::string> texts;
  // 140000 is above 131072, so numbering the records takes 18 bits.
  for (size_t r = 0; r < 140000; ++r) {
    // Odd rows share "kmnop" and end in one of only ten ways, which gives long runs of equal
    // strings. Even rows draw five letters from sixteen, about a million prefixes, so their runs
    // are short.
    std::string t = r % 2 ? "kmnop" : "";
    for (size_t i = t.size(); i < 5; ++i) t += static_cast<char>('a' + rng() % 16);
    t += static_cast<char>(0x60 + rng() % 2);
    t.append(rng() % 3, static_cast<char>('x' + rng() % 2));
    texts.push_back(t);
  }
  // Appending waits until `texts` is complete, because growing the vector could move strings that
  // values point at.
  for (const auto& t : texts) Append(d.get(), {Bytes(t)});
  const auto default_order = Ids(d.get());
  // Sorts indexes instead of texts, so default_order can turn each one into a record id.
  // std::string compares chars as unsigned bytes, the same rule the engine must follow.
  std::vector<size_t> want(texts.size());
  for (size_t i = 0; i < want.size(); ++i) want[i] = i;
  std::stable_sort(want.begin(), want.end(),
                   [&](size_t a, size_t b) { return texts[a] < texts[b]; });
  size_t f = 0;
  ASSERT_EQ(Api().set_order(d.get(), &f, 1), CDS_OK);
  for (size_t p = 0; p < want.size(); ++p) ASSERT_EQ(At(d.get(), p), default_order[want[p]]) << p;
}

// Slots of two or four bytes, as short strings have, still sort as strings.
TEST(EngineOrderingTest, ShortStringFieldsSortAsStrings) {
  DataPtr d =
      Create({{"s1", CDS_FT_STRING, 1}, {"s2", CDS_FT_STRING, 2}, {"w1", CDS_FT_WIDESTRING, 1}});
  const std::vector<std::string> texts = {"b", "a", "", "\xff", "ab", "a\x01"};
  const std::vector<std::string> wides = {std::string("\x00\x01", 2), std::string("\xff\x00", 2),
                                          std::string("\x01\x00", 2), ""};
  for (size_t i = 0; i < 12; ++i) {
    // Only the first four texts fit a field of size 1. The multipliers 5 and 3 share no factor
    // with the list lengths 6 and 4, so the other two fields still go through their whole lists.
    const std::string& one = texts[i % 4];
    const std::string& two = texts[(i * 5) % texts.size()];
    Append(d.get(), {Bytes(one), Bytes(two), Bytes(wides[(i * 3) % wides.size()])});
  }
  const auto default_order = Ids(d.get());
  for (size_t f = 0; f < 3; ++f) {
    ASSERT_EQ(Api().set_order(d.get(), &f, 1), CDS_OK);
    EXPECT_EQ(Ids(d.get()), Expected(d.get(), {f}, default_order)) << "field " << f;
  }
}

// A model of the two orders, replayed against every kind of edit.
TEST(EngineOrderingTest, PostedChangesKeepTheOrderingRight) {
  DataPtr d = Create({{"k", CDS_FT_INT32}, {"tag", CDS_FT_INT32}});
  std::mt19937 rng(5);
  std::vector<cds_record_id> model;  // the default order
  for (int i = 0; i < 50; ++i) model.push_back(Append(d.get(), {Int(rng() % 10), Int(i)}));
  size_t key = 0;
  ASSERT_EQ(Api().set_order(d.get(), &key, 1), CDS_OK);
  for (int step = 0; step < 300; ++step) {
    const int action = static_cast<int>(rng() % 4);
    const size_t at = rng() % model.size();
    std::vector<cds_value> values = {rng() % 6 == 0 ? Null() : Int(rng() % 10), Int(1000 + step)};
    if (action == 0) {
      cds_record_id id;
      // The new record goes in front of model[at] in the default order, even while an ordering is
      // in force.
      ASSERT_EQ(Api().insert(d.get(), model[at], values.data(), 2, &id), CDS_OK);
      model.insert(model.begin() + static_cast<ptrdiff_t>(at), id);
    } else if (action == 1) {
      model.push_back(Append(d.get(), values));
    } else if (action == 2) {
      // A modify may move the record in the ordering but not in the default order, so the model
      // stays as it is.
      ASSERT_EQ(Api().modify(d.get(), model[at], values.data(), 2), CDS_OK);
    } else if (model.size() > 5) {
      ASSERT_EQ(Api().remove(d.get(), model[at]), CDS_OK);
      model.erase(model.begin() + static_cast<ptrdiff_t>(at));
    }
    ASSERT_EQ(Count(d.get()), model.size());
    // The expectation starts from the model because Ids shows only the ordering while one is set;
    // the default order itself is checked after the loop.
    ASSERT_EQ(Ids(d.get()), Expected(d.get(), {0}, model)) << "after step " << step;
    ExpectPositionsAgree(d.get());
  }
  ASSERT_EQ(Api().set_order(d.get(), nullptr, 0), CDS_OK);
  EXPECT_EQ(Ids(d.get()), model);
  ExpectPositionsAgree(d.get());
}

TEST(EngineOrderingTest, SavingWritesTheDefaultOrderNotTheOrdering) {
  DataPtr d = Create({{"k", CDS_FT_INT32}});
  for (int k : {3, 1, 2}) Append(d.get(), {Int(k)});
  size_t key = 0;
  ASSERT_EQ(Api().set_order(d.get(), &key, 1), CDS_OK);
  // By key the records read 1, 2, 3, so getting 3, 1, 2 back shows that the packet follows the
  // default order.
  DataPtr back = Load(Save(d.get(), CDS_FORM_BINARY));
  ASSERT_TRUE(back);
  EXPECT_EQ(Table(back.get()), (std::vector<std::vector<std::string>>{{"i3"}, {"i1"}, {"i2"}}));
}

TEST(EngineOrderingTest, UnknownRecordsAndPositionsAreRefused) {
  DataPtr d = Create({{"k", CDS_FT_INT32}});
  cds_record_id id = Append(d.get(), {Int(1)});
  ASSERT_EQ(Api().remove(d.get(), id), CDS_OK);
  cds_value v;
  size_t pos;
  cds_record_id other;
  EXPECT_EQ(Api().get_value(d.get(), id, 0, &v), CDS_NOT_FOUND);
  EXPECT_EQ(Api().position_of(d.get(), id, &pos), CDS_NOT_FOUND);
  EXPECT_EQ(Api().remove(d.get(), id), CDS_NOT_FOUND);
  // The only record is gone, so even position 0 is past the end.
  EXPECT_EQ(Api().record_at(d.get(), 0, &other), CDS_NOT_FOUND);
  EXPECT_EQ(Api().get_value(d.get(), 12345, 0, &v), CDS_NOT_FOUND);
  // Ids are never reused.
  EXPECT_NE(Append(d.get(), {Int(2)}), id);
}

}  // namespace
}  // namespace enginetest
