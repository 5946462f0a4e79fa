/*
 * Converts a packet by walking its records section one field block at a time. ToSlotStrings copies
 * everything before the records, lets WidenBlock append each block's values, copies the log and
 * trailer, and then patches the header and directory. Numbers pass through Le and PutLe, which are
 * little-endian and throw when they reach past the packet's end.
 */
#include "PacketVersions.h"

#include <cstring>

#include "EngineApi.h"

namespace testsupport {
namespace {

using Packet = std::vector<uint8_t>;

constexpr size_t kOffVersion = 8, kOffTotal = 16, kOffFields = 24, kOffRows = 32;
// The directory holds 16 bytes a section, the offset in the first 8 and the size in the last 8;
// four entries fill the header from 48 to 112.
constexpr size_t kDirectory = 48, kEntry = 16, kFieldEntry = 16;
constexpr size_t kFieldsSection = 0, kRecordsSection = 2, kLogSection = 3;

uint64_t Le(const Packet& p, size_t at, int width) {
  uint64_t v = 0;
  // Goes from the highest byte down, so bytes 34 12 read as 0x1234.
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p.at(at + static_cast<size_t>(i));
  return v;
}
void PutLe(Packet& p, size_t at, int width, uint64_t v) {
  for (int i = 0; i < width; ++i)
    p.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}
// Rounds up to a multiple of 8: 9 becomes 16, and 8 stays 8.
size_t AlignUp(size_t n) { return (n + 7) & ~size_t{7}; }

// Bytes a value of a fixed type takes; strings and memo/blob are not fixed.
size_t FixedWidth(uint8_t type) {
  switch (type) {
    case CDS_FT_BOOLEAN:
      return 1;
    case CDS_FT_INT16:
    case CDS_FT_UINT16:
      return 2;
    case CDS_FT_INT32:
    case CDS_FT_AUTOINC:
    case CDS_FT_DATE:
    case CDS_FT_TIME:
      return 4;
    default:
      return 8;
  }
}

// Appends the version 1 form of the block at `at` (just past its null
// bitmap) and returns where the version 2 block ends.
size_t WidenBlock(const Packet& p, size_t at, uint64_t rows, uint8_t type, uint64_t size,
                  Packet& out) {
  if (type == CDS_FT_MEMO || type == CDS_FT_BLOB) {
    // rows + 1 offsets of 8 bytes, the last one giving the length of the heap behind them. Two
    // rows with a last offset of 10 take 24 + 10 = 34 bytes.
    const size_t end = at + (rows + 1) * 8 + Le(p, at + rows * 8, 8);
    out.insert(out.end(), p.begin() + static_cast<ptrdiff_t>(at),
               p.begin() + static_cast<ptrdiff_t>(end));
    return end;
  }
  if (type != CDS_FT_STRING && type != CDS_FT_WIDESTRING) {
    const size_t end = at + rows * FixedWidth(type);
    out.insert(out.end(), p.begin() + static_cast<ptrdiff_t>(at),
               p.begin() + static_cast<ptrdiff_t>(end));
    return end;
  }
  const size_t unit = type == CDS_FT_WIDESTRING ? 2 : 1;
  // The lengths, 2 bytes a row, are padded to 8 before the packed values start: three rows put the
  // heap 8 bytes in.
  size_t heap = at + AlignUp(rows * 2);
  for (uint64_t r = 0; r < rows; ++r) {
    const uint64_t length = Le(p, at + r * 2, 2);
    // Lengths count units, so a wide string of size 10 gets a slot of 2 + 20 bytes. The copy below
    // relies on length being at most size, as in a valid packet.
    std::vector<uint8_t> slot(2 + size * unit, 0);
    PutLe(slot, 0, 2, length);
    std::memcpy(slot.data() + 2, p.data() + heap, length * unit);
    heap += length * unit;
    out.insert(out.end(), slot.begin(), slot.end());
  }
  return heap;
}

}  // namespace

std::vector<uint8_t> ToSlotStrings(const std::vector<uint8_t>& p) {
  if (p.size() < kHeaderSize + kTrailerSize || Le(p, kOffVersion, 2) != 2) return {};
  const uint64_t fields = Le(p, kOffFields, 4), rows = Le(p, kOffRows, 4);
  auto section = [&](size_t s, int half) { return Le(p, kDirectory + s * kEntry + 8 * half, 8); };
  const size_t records = section(kRecordsSection, 0);
  const size_t log = section(kLogSection, 0);
  Packet out(p.begin(), p.begin() + static_cast<ptrdiff_t>(records));
  size_t at = records;
  // One bit a row in whole 8-byte words: 64 rows take 8 bytes, 65 take 16.
  const size_t bitmap = (rows + 63) / 64 * 8;
  for (uint64_t f = 0; f < fields; ++f) {
    const size_t entry = section(kFieldsSection, 0) + f * kFieldEntry;
    out.insert(out.end(), p.begin() + static_cast<ptrdiff_t>(at),
               p.begin() + static_cast<ptrdiff_t>(at + bitmap));
    // Input and output are each padded as offsets from their packet's start, because widened
    // blocks end elsewhere than the packed ones.
    at = AlignUp(WidenBlock(p, at + bitmap, rows, p[entry], Le(p, entry + 4, 4), out));
    out.resize(AlignUp(out.size()), 0);
  }
  const size_t new_log = out.size();
  out.insert(out.end(), p.begin() + static_cast<ptrdiff_t>(log), p.end());
  PutLe(out, kOffVersion, 2, 1);
  PutLe(out, kOffTotal, 8, out.size());
  PutLe(out, kDirectory + kRecordsSection * kEntry + 8, 8, new_log - records);
  PutLe(out, kDirectory + kLogSection * kEntry, 8, new_log);
  // Comes last, since the checksum covers the fields patched above.
  FixChecksum(out);
  return out;
}

}  // namespace testsupport
