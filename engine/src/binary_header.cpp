/*
 * Validates the fixed header and the section directory of a binary packet, filling a PacketOutline
 * on the way. CheckCounts takes the version, sizes and counts, while CheckDirectory walks the
 * sections from the end of the header to the trailer. Each stops at the first broken rule with a
 * corruption status naming the values found, so the outline may be partly filled and counts only
 * after both return OK.
 */
#include "binary_header.h"

#include <string>

#include "binary_read_util.h"

namespace engine::binary_read {

using format::AlignUp;

// `h` must already hold the complete header, and `n` is the size of the whole packet, not of the
// bytes at `h`.
Status CheckCounts(const uint8_t* h, uint64_t n, PacketOutline* o) {
  o->version = Load<uint16_t>(h + format::kOffVersion);
  if (o->version != format::kVersion && o->version != format::kSlotStringsVersion) {
    return Status::Corruption(
        "version " + Num(o->version) + " is not supported (this engine reads versions " +
        Num(format::kSlotStringsVersion) + " and " + Num(format::kVersion) + ")");
  }
  const uint16_t header_size = Load<uint16_t>(h + format::kOffHeaderSize);
  if (header_size != format::kHeaderSize) {
    return Status::Corruption("header size " + Num(header_size) + " (expected " +
                              Num(format::kHeaderSize) + ")");
  }
  if (Load<uint32_t>(h + format::kOffFlags) != 0 || Load<uint32_t>(h + format::kOffReserved) != 0)
    return Status::Corruption("reserved header bits are set");
  const uint64_t total = Load<uint64_t>(h + format::kOffTotalSize);
  // Equality is required, so a packet cut short and one with extra bytes at its end are both
  // refused.
  if (total != n) {
    return Status::Corruption("the header gives a size of " + Num(total) +
                              " bytes but the packet has " + Num(n));
  }
  o->field_count = Load<uint32_t>(h + format::kOffFieldCount);
  o->prop_count = Load<uint32_t>(h + format::kOffPropCount);
  o->rows = Load<uint32_t>(h + format::kOffRowCount);
  o->live = Load<uint32_t>(h + format::kOffRecordCount);
  o->log_count = Load<uint32_t>(h + format::kOffLogCount);
  if (o->field_count == 0 || o->field_count > format::kMaxFields) {
    return Status::Corruption("field count " + Num(o->field_count) + " (1 to " +
                              Num(format::kMaxFields) + " allowed)");
  }
  if (o->rows == format::kNoRow)
    return Status::Corruption("row count " + Num(o->rows) + " is too large");
  // Rows take in before-images as well as records: 10 records with 3 before-images make 13 rows.
  if (o->live > o->rows) {
    return Status::Corruption("record count " + Num(o->live) + " exceeds the row count " +
                              Num(o->rows));
  }
  return Status::OK();
}

// `whole` may be null when only the header is at hand; padding bytes are then not looked at, only
// their bounds. `n` must cover at least header and trailer, or the unsigned subtractions wrap.
Status CheckDirectory(const uint8_t* h, uint64_t n, PacketOutline* o, const uint8_t* whole) {
  uint64_t expected = format::kHeaderSize;
  const uint64_t body_end = n - format::kTrailerSize;
  for (size_t s = 0; s < format::kSectionCount; ++s) {
    const uint8_t* entry = h + format::kOffDirectory + s * format::kSectionEntrySize;
    o->sections[s] = {Load<uint64_t>(entry), Load<uint64_t>(entry + 8)};
    const std::string name = kSectionNames[s];
    if (o->sections[s].offset != expected) {
      return Status::Corruption(name + " section at offset " + Num(o->sections[s].offset) +
                                " (expected " + Num(expected) + ")");
    }
    // Written as a subtraction because expected + size could wrap for a huge size. With body_end
    // 1000 and expected 200, a size of 900 exceeds 800 and is refused.
    if (o->sections[s].size > body_end - expected) {
      return Status::Corruption(name + " section of " + Num(o->sections[s].size) +
                                " bytes at offset " + Num(expected) +
                                " runs past the end of the packet");
    }
    const uint64_t end = expected + o->sections[s].size;
    const uint64_t padded = AlignUp(end);
    // The bound is tested before AllZero reads, and it keeps `expected` within body_end for the
    // next round's subtraction.
    if (padded > body_end || (whole != nullptr && !AllZero(whole + end, padded - end))) {
      return Status::Corruption(name + " section padding is damaged");
    }
    expected = padded;
  }
  // Together with the exact offsets above, this leaves no byte between header and trailer outside
  // a section or its padding.
  if (expected != body_end) {
    return Status::Corruption("the sections end at offset " + Num(expected) +
                              " but the trailer starts at " + Num(body_end));
  }
  return Status::OK();
}

}  // namespace engine::binary_read
