#include "ordering.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "parallel_radix_sort.h"
#include "radix_sort.h"
#include "thread_team.h"
#include "unaligned.h"

namespace engine {
namespace {

// The unsigned, order-preserving image of a value of at most 32 bits.
uint32_t SmallKey(cds_field_type type, const uint8_t* p) {
  switch (type) {
    case CDS_FT_INT16:
      return static_cast<uint16_t>(Load<int16_t>(p)) ^ 0x8000u;
    case CDS_FT_UINT16:
      return Load<uint16_t>(p);
    case CDS_FT_BOOLEAN:
      return *p;
    default:
      return static_cast<uint32_t>(Load<int32_t>(p)) ^ 0x80000000u;
  }
}

uint64_t WideKey(cds_field_type type, const uint8_t* p) {
  if (type == CDS_FT_INT64) return static_cast<uint64_t>(Load<int64_t>(p)) ^ (uint64_t{1} << 63);
  return DoubleKey(Load<double>(p));
}

// The first eight bytes (or four UTF-16 units) of a string, big-endian, so
// that comparing keys compares those bytes; zeros past the end.
uint64_t PrefixKey(const Column& column, uint32_t slot) {
  const uint64_t ref = column.TextRefAt(slot);
  const uint8_t* text = column.heap().data() + text_ref::Offset(ref);
  const uint32_t bytes = text_ref::Bytes(ref);
  if (column.type() == CDS_FT_WIDESTRING) {
    uint64_t key = 0;
    for (uint32_t i = 0; i < 4; ++i) {
      key <<= 16;
      if (2 * i < bytes) key |= Load<uint16_t>(text + 2 * i);
    }
    return key;
  }
  uint64_t raw = 0;
  if (bytes != 0) std::memcpy(&raw, text, std::min<uint32_t>(bytes, 8));
  return __builtin_bswap64(raw);  // the bytes past the end are the zeros raw began with
}

int CompareWide(std::string_view a, std::string_view b) {
  const size_t units = std::min(a.size(), b.size()) / 2;
  for (size_t i = 0; i < units; ++i) {
    uint16_t x = Load<uint16_t>(reinterpret_cast<const uint8_t*>(a.data()) + 2 * i);
    uint16_t y = Load<uint16_t>(reinterpret_cast<const uint8_t*>(b.data()) + 2 * i);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareBytes(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareValues(const Column& column, uint32_t a, uint32_t b) {
  const cds_field_type type = column.type();
  if (IsStringLike(type)) {
    return type == CDS_FT_WIDESTRING ? CompareWide(column.BytesAt(a), column.BytesAt(b))
                                     : CompareBytes(column.BytesAt(a), column.BytesAt(b));
  }
  uint64_t x, y;
  if (column.width() <= 4) {
    x = SmallKey(type, column.SlotAt(a));
    y = SmallKey(type, column.SlotAt(b));
  } else {
    x = WideKey(type, column.SlotAt(a));
    y = WideKey(type, column.SlotAt(b));
  }
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Keys of up to 32 bits travel with the slot in one 64-bit word.
// The sort and the passes around it are shared among the cores the process
// may use.
template <int kKeyBytes>
void SortSmall(const Column& column, uint32_t* slots, size_t n, unsigned threads) {
  ScratchArray<uint64_t> items(n);
  ScratchArray<uint64_t> scratch(n);
  const uint8_t* values = column.values().data();
  const uint32_t width = column.width();
  const cds_field_type type = column.type();
  const unsigned team = TeamFor(n, threads);
  RunTeam(team, [&](unsigned t) {
    const size_t end = StretchEnd(n, team, t);
    for (size_t i = StretchBegin(n, team, t); i < end; ++i) {
      const uint32_t slot = slots[i];
      items[i] = (uint64_t{SmallKey(type, values + size_t{slot} * width)} << 32) | slot;
    }
  });
  const uint64_t* sorted = ParallelRadixSort<4, 4 + kKeyBytes>(
      items.get(), scratch.get(), n, [](uint64_t v) { return v; }, threads);
  RunTeam(team, [&](unsigned t) {
    const size_t end = StretchEnd(n, team, t);
    for (size_t i = StretchBegin(n, team, t); i < end; ++i)
      slots[i] = static_cast<uint32_t>(sorted[i]);
  });
}

struct KeyedSlot {
  uint64_t key;
  uint32_t slot;
};

template <typename KeyOf>
void SortKeyed(uint32_t* slots, size_t n, KeyedSlot* items, KeyedSlot* scratch, KeyOf key_of,
               unsigned threads) {
  const unsigned team = TeamFor(n, threads);
  RunTeam(team, [&](unsigned t) {
    const size_t end = StretchEnd(n, team, t);
    for (size_t i = StretchBegin(n, team, t); i < end; ++i) {
      items[i] = KeyedSlot{key_of(slots[i]), slots[i]};
    }
  });
  KeyedSlot* sorted = ParallelRadixSort<0, 8>(
      items, scratch, n, [](const KeyedSlot& k) { return k.key; }, threads);
  RunTeam(team, [&](unsigned t) {
    const size_t end = StretchEnd(n, team, t);
    for (size_t i = StretchBegin(n, team, t); i < end; ++i) slots[i] = sorted[i].slot;
  });
}

// Orders each run of items whose keys tie by the whole values, stably.
void OrderTies(const Column& column, uint32_t* slots, size_t from, size_t to) {
  auto less = [&](uint32_t a, uint32_t b) { return CompareValues(column, a, b) < 0; };
  if (to - from > 16) {
    std::stable_sort(slots + from, slots + to, less);
    return;
  }
  // Insertion sort: short runs are the rule, and it is stable.
  for (size_t k = from + 1; k < to; ++k) {
    const uint32_t slot = slots[k];
    size_t m = k;
    for (; m > from && less(slot, slots[m - 1]); --m) slots[m] = slots[m - 1];
    slots[m] = slot;
  }
}

// Where the run of equal kept prefixes that holds item `i` of `sorted`
// starts: each member of a team takes the runs from the one that holds its
// stretch's first item up to the one that holds the next member's, so no
// run is cut.
size_t RunStart(const uint64_t* sorted, size_t i, uint64_t prefix_mask) {
  while (i > 0 && ((sorted[i] ^ sorted[i - 1]) & prefix_mask) == 0) --i;
  return i;
}

// Strings: each slot travels in one 64-bit word with as much of its
// eight-byte prefix as the bits the slot number leaves free, up to 44 bits
// (four radix passes, as many as an integer key takes; five bytes and more
// below 2^24 slots), and one radix sort on those bits orders almost
// everything; only runs whose kept prefixes tie compare their whole values.
// Ties keep their order throughout. Every step is shared among `threads`;
// each run of ties is ordered whole by one of them, so the order is the
// one-thread order.
void SortStrings(const Column& column, uint32_t* slots, size_t n, unsigned threads) {
  constexpr int kMostPrefixBits = 44;
  const int slot_bits = std::bit_width(column.slot_count() - 1);
  const int low_bit = std::max(slot_bits, 64 - kMostPrefixBits);
  const uint64_t slot_mask = (uint64_t{1} << slot_bits) - 1;
  const uint64_t prefix_mask = ~uint64_t{0} << low_bit;
  ScratchArray<uint64_t> items(n);
  ScratchArray<uint64_t> scratch(n);
  const unsigned team = TeamFor(n, threads);
  RunTeam(team, [&](unsigned t) {
    const size_t end = StretchEnd(n, team, t);
    for (size_t i = StretchBegin(n, team, t); i < end; ++i) {
      const uint32_t slot = slots[i];
      items[i] = (PrefixKey(column, slot) & prefix_mask) | slot;
    }
  });
  const uint64_t* sorted =
      ParallelRadixSortHighBits(items.get(), scratch.get(), n, low_bit, threads);
  RunTeam(team, [&](unsigned t) {
    const size_t begin = RunStart(sorted, StretchBegin(n, team, t), prefix_mask);
    const size_t end = t + 1 == team ? n : RunStart(sorted, StretchEnd(n, team, t), prefix_mask);
    for (size_t i = begin; i < end; ++i) slots[i] = static_cast<uint32_t>(sorted[i] & slot_mask);
    for (size_t i = begin; i < end;) {
      const uint64_t prefix = sorted[i] & prefix_mask;
      size_t j = i + 1;
      while (j < end && (sorted[j] & prefix_mask) == prefix) ++j;
      if (j - i > 1) OrderTies(column, slots, i, j);
      i = j;
    }
  });
}

void SortNonNull(const Column& column, uint32_t* slots, size_t n, unsigned threads) {
  if (n < 2) return;
  const cds_field_type type = column.type();
  if (IsVariable(type)) {
    std::stable_sort(slots, slots + n,
                     [&](uint32_t a, uint32_t b) { return CompareValues(column, a, b) < 0; });
    return;
  }
  if (IsStringLike(type)) return SortStrings(column, slots, n, threads);
  if (type == CDS_FT_BOOLEAN) return SortSmall<1>(column, slots, n, threads);
  if (column.width() == 2) return SortSmall<2>(column, slots, n, threads);
  if (column.width() == 4) return SortSmall<4>(column, slots, n, threads);
  ScratchArray<KeyedSlot> items(n);
  ScratchArray<KeyedSlot> scratch(n);
  const uint8_t* values = column.values().data();
  SortKeyed(
      slots, n, items.get(), scratch.get(),
      [&](uint32_t slot) { return WideKey(type, values + size_t{slot} * 8); }, threads);
}

}  // namespace

uint64_t DoubleKey(double d) {
  if (d == 0) d = 0;  // -0 sorts as 0
  uint64_t bits = std::isnan(d) ? uint64_t{0x7FF8000000000000} : std::bit_cast<uint64_t>(d);
  return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

int CompareSlots(const Column& column, uint32_t a, uint32_t b) {
  const bool null_a = column.IsNull(a);
  const bool null_b = column.IsNull(b);
  if (null_a || null_b) return null_a == null_b ? 0 : (null_a ? -1 : 1);
  return CompareValues(column, a, b);
}

void StableSortByColumn(const Column& column, PooledVector<uint32_t>* slots, unsigned threads) {
  uint32_t* data = slots->data();
  const size_t n = slots->size();
  size_t nulls = 0;
  if (column.HasNulls()) {
    ScratchArray<uint32_t> present(n);
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
      if (column.IsNull(data[i])) {
        data[nulls++] = data[i];
      } else {
        present[count++] = data[i];
      }
    }
    std::copy(present.get(), present.get() + count, data + nulls);
  }
  SortNonNull(column, data + nulls, n - nulls, threads);
}

}  // namespace engine
