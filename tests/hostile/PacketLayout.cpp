/*
 * Maps a binary packet into lists of slots that can be damaged, reading the packet without
 * changing it. The header gives the counts and the directory gives each section's offset; the walk
 * then goes through fields, properties, records and log in that order. Fields must come before
 * records, because the column types and sizes it gathers decide how each column's block is stepped
 * over. A section that does not fit ends the walk, and the slots recorded before that stay in the
 * layout.
 */
#include "PacketLayout.h"

namespace hostile {
namespace {

// Four entries of 16 bytes from offset 48 end at 112, which is kHeaderSize.
constexpr size_t kDirectoryOffset = 48;
constexpr size_t kDirectoryEntrySize = 16;
constexpr size_t kSectionCount = 4;  // fields, properties, records, log
constexpr size_t kFieldEntrySize = 16;
constexpr size_t kPropHeadSize = 16;
constexpr size_t kLogEntrySize = 12;
// Per column, the slots of the first rows whose lengths and offsets are
// damaged one by one (the rest are like them).
constexpr uint64_t kRowsPerColumn = 6;
// Likewise the first properties and log entries: their slots repeat.
constexpr uint64_t kItemsDamaged = 6;

// Only the types the walk treats specially have names here; SlotWidth takes the others by number.
enum Type : uint8_t { kString = 1, kWideString = 2, kMemo = 14, kBlob = 15 };

// Rounds up to a multiple of 8: 17 becomes 24, 16 stays 16.
size_t AlignUp(size_t n) { return (n + 7) & ~size_t{7}; }

// Bytes of one fixed slot; 0 for memo and blob, which keep their values in
// a heap behind an offset table.
uint64_t SlotWidth(uint8_t type, uint64_t size) {
  // A string of size 16 takes 2 + 16 = 18 bytes, a wide one 2 + 32 = 34. An unknown type also
  // gives 0, which makes Records stop, since the next column could not be found.
  switch (type) {
    case kString:
      return 2 + size;
    case kWideString:
      return 2 + 2 * size;
    case 3:
    case 6:
      return 2;
    case 4:
    case 7:
    case 11:
    case 12:
      return 4;
    case 5:
    case 9:
    case 10:
    case 13:
      return 8;
    case 8:
      return 1;
    default:
      return 0;
  }
}

// Keeps references to the packet and the layout, so both must outlive it.
class Walker {
 public:
  Walker(const std::vector<uint8_t>& p, PacketLayout& layout) : p_(p), l_(layout) {}

  void Walk() {
    // This one check covers all the fixed reads below, the last of which ends at byte 112.
    if (p_.size() < kHeaderSize + kTrailerSize) return;
    l_.header_size = kHeaderSize;
    l_.directory_offset = kDirectoryOffset;
    l_.directory_entry_size = kDirectoryEntrySize;
    Number(8, 2, "version");
    Number(10, 2, "header size");
    Number(12, 4, "flags");
    Number(16, 8, "total size");
    Number(24, 4, "field count");
    Number(28, 4, "property count");
    Number(32, 4, "row count");
    Number(36, 4, "live record count");
    Number(40, 4, "log entry count");
    for (size_t s = 0; s < kSectionCount; ++s) {
      const size_t at = kDirectoryOffset + s * kDirectoryEntrySize;
      Number(at, 8, "section " + std::to_string(s) + " offset");
      Number(at + 8, 8, "section " + std::to_string(s) + " size");
      // Stored as read, without a check; each section's walk tests its offset with Fits before
      // reading there.
      l_.sections.push_back({ReadLe(p_, at, 8), ReadLe(p_, at + 8, 8)});
    }
    version_ = ReadLe(p_, 8, 2);
    fields_ = ReadLe(p_, 24, 4);
    props_ = ReadLe(p_, 28, 4);
    rows_ = ReadLe(p_, 32, 4);
    log_ = ReadLe(p_, 40, 4);
    if (!Fields() || !Props() || !Records()) return;
    Log();
  }

 private:
  // Subtracts instead of adding at + n, which could wrap round for a huge offset. In a packet of
  // 200 bytes, at 190 and n 20 fail because only 10 bytes are left.
  bool Fits(uint64_t at, uint64_t n) const { return at <= p_.size() && n <= p_.size() - at; }
  void Number(size_t at, int width, std::string what) {
    l_.numbers.push_back({at, width, std::move(what)});
  }
  // A length is a number too, so it goes into both lists.
  void Length(size_t at, int width, size_t data_start, const std::string& what) {
    Number(at, width, what);
    l_.lengths.push_back({at, width, data_start, what});
  }

  bool Fields() {
    const Section sec = l_.sections[0];
    if (!Fits(sec.offset, fields_ * kFieldEntrySize)) return false;
    // The names lie back to back after the last entry. With two fields in a section at 112 they
    // start at 144, and if the first is 2 bytes long, the second starts at 146.
    size_t name_at = sec.offset + fields_ * kFieldEntrySize;
    for (uint64_t f = 0; f < fields_; ++f) {
      const size_t at = sec.offset + f * kFieldEntrySize;
      const std::string what = "field " + std::to_string(f);
      l_.tags.push_back({at, what + " type"});
      Number(at + 4, 4, what + " size");
      Number(at + 8, 4, what + " precision");
      Length(at + 12, 4, name_at, what + " name length");
      types_.push_back(p_[at]);
      sizes_.push_back(ReadLe(p_, at + 4, 4));
      name_at += ReadLe(p_, at + 12, 4);
    }
    return true;
  }

  bool Props() {
    size_t at = l_.sections[1].offset;
    for (uint64_t k = 0; k < props_; ++k) {
      if (!Fits(at, kPropHeadSize)) return false;
      const std::string what = "property " + std::to_string(k);
      const uint64_t name = ReadLe(p_, at + 8, 4);
      const uint64_t value = ReadLe(p_, at + 12, 4);
      // Later properties add no slots but are still stepped through, so that their sizes are
      // checked as well.
      if (k < kItemsDamaged) {
        Number(at, 4, what + " owner");
        l_.tags.push_back({at + 4, what + " kind"});
        Length(at + 8, 4, at + kPropHeadSize, what + " name length");
        Length(at + 12, 4, at + kPropHeadSize + name, what + " value length");
      }
      if (!Fits(at + kPropHeadSize, name + value)) return false;
      // A name of 3 bytes and a value of 4 make 16 + 7 = 23, so the next property starts 24 bytes
      // on.
      at += AlignUp(kPropHeadSize + name + value);
    }
    return true;
  }

  bool Records() {
    size_t at = l_.sections[2].offset;
    // One bit a row in whole 64-bit words: 64 rows take 8 bytes, 65 take 16. Each column's block
    // starts with such a bitmap.
    const uint64_t bitmap = ((rows_ + 63) / 64) * 8;
    for (size_t f = 0; f < types_.size(); ++f) {
      const std::string what = "field " + std::to_string(f) + " row ";
      if (!Fits(at, bitmap)) return false;
      at += bitmap;
      const uint8_t type = types_[f];
      if (type == kMemo || type == kBlob) {
        // rows + 1 ascending end offsets into the heap that follows them.
        if (rows_ > p_.size() || !Fits(at, (rows_ + 1) * 8)) return false;
        const size_t heap = at + (rows_ + 1) * 8;
        for (uint64_t r = 0; r <= rows_ && r < kRowsPerColumn; ++r)
          Number(at + r * 8, 8, what + std::to_string(r) + " heap offset");
        // The last of the rows + 1 offsets is where the final value ends, and so the size of the
        // heap.
        const uint64_t heap_size = ReadLe(p_, at + rows_ * 8, 8);
        if (!Fits(heap, heap_size)) return false;
        at = AlignUp(heap + heap_size);
        continue;
      }
      if ((type == kString || type == kWideString) && version_ >= 2) {
        if (!LengthsAndHeap(type, what, &at)) return false;
        continue;
      }
      const uint64_t width = SlotWidth(type, sizes_[f]);
      // Holding rows_ to the packet's size first keeps rows_ * width from wrapping round in a
      // packet under 2 GiB and slipping past Fits.
      if (width == 0 || rows_ > p_.size() || !Fits(at, rows_ * width)) return false;
      if (type == kString || type == kWideString) {
        for (uint64_t r = 0; r < rows_ && r < kRowsPerColumn; ++r)
          Length(at + r * width, 2, at + r * width + 2,
                 what + std::to_string(r) + " string length");
      }
      at = AlignUp(at + rows_ * width);
    }
    return true;
  }

  // From version 2 a string block holds a u16 length a row, padded to 8,
  // then the values' bytes concatenated: a length counts the bytes at its
  // value's place in that heap.
  bool LengthsAndHeap(uint8_t type, const std::string& what, size_t* at) {
    // A wide string's length counts units of two bytes, not bytes.
    const uint64_t unit = type == kWideString ? 2 : 1;
    if (rows_ > p_.size() || !Fits(*at, AlignUp(rows_ * 2))) return false;
    const size_t heap = *at + AlignUp(rows_ * 2);
    uint64_t units = 0;
    // Runs over all rows, not just the recorded ones, because the heap's size is the sum of the
    // lengths. Lengths 3 and 5 put the second value at heap + 3, or heap + 6 for wide strings, and
    // the end at 8 units.
    for (uint64_t r = 0; r < rows_; ++r) {
      if (r < kRowsPerColumn)
        Length(*at + r * 2, 2, heap + units * unit, what + std::to_string(r) + " string length");
      units += ReadLe(p_, *at + r * 2, 2);
    }
    if (!Fits(heap, units * unit)) return false;
    *at = AlignUp(heap + units * unit);
    return true;
  }

  // Nothing is located from the log's end, so the loop can stop after the recorded entries and no
  // result is returned.
  void Log() {
    const size_t at = l_.sections[3].offset;
    if (!Fits(at, log_ * kLogEntrySize)) return;
    for (uint64_t k = 0; k < log_ && k < kItemsDamaged; ++k) {
      const size_t e = at + k * kLogEntrySize;
      const std::string what = "log entry " + std::to_string(k);
      l_.tags.push_back({e, what + " kind"});
      Number(e + 4, 4, what + " record row");
      Number(e + 8, 4, what + " image row");
    }
  }

  const std::vector<uint8_t>& p_;
  PacketLayout& l_;
  uint64_t version_ = 0, fields_ = 0, props_ = 0, rows_ = 0, log_ = 0;
  // types_ and sizes_ run in step, one entry per column in field order, filled by Fields and read
  // by Records.
  std::vector<uint8_t> types_;
  std::vector<uint64_t> sizes_;
};

}  // namespace

// Starts at the highest byte: 34 12 with width 2 gives 0x12, then 0x1234. The caller must make
// sure that offset + width lies within the bytes.
uint64_t ReadLe(const std::vector<uint8_t>& bytes, size_t offset, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | bytes[offset + static_cast<size_t>(i)];
  return v;
}

// The reverse of ReadLe, with the same demand on the range. Bits above the width are dropped:
// 0x12345 with width 2 stores 45 23.
void WriteLe(std::vector<uint8_t>& bytes, size_t offset, int width, uint64_t value) {
  for (int i = 0; i < width; ++i)
    bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

PacketLayout MapPacket(const std::vector<uint8_t>& packet) {
  PacketLayout layout;
  Walker(packet, layout).Walk();
  return layout;
}

}  // namespace hostile
