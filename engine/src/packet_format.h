#pragma once
// Constants of the binary packet. docs/packet-format.md describes every byte;
// keep the two in step. All integers are little-endian.

#include <cstddef>
#include <cstdint>

namespace engine::format {

// "\x89CDS\r\n\x1a\n": a high byte, the name, and the line-ending and
// end-of-file bytes that a text-mode transfer would mangle.
inline constexpr uint8_t kMagic[8] = {0x89, 'C', 'D', 'S', '\r', '\n', 0x1A, '\n'};
// Version 2 is written. Version 1, whose string columns fill every slot to
// the field's size, is still read.
inline constexpr uint16_t kVersion = 2;
inline constexpr uint16_t kSlotStringsVersion = 1;
// The XML form's own version, which the binary versions do not move.
inline constexpr uint16_t kXmlVersion = 1;

// Header: magic, version, header size, flags, total size, five counts and a
// reserved word, then the section directory.
inline constexpr size_t kSectionCount = 4;          // fields, properties, records, log
inline constexpr size_t kSectionEntrySize = 8 + 8;  // offset, size
inline constexpr size_t kHeaderFixedSize = 8 + 2 + 2 + 4 + 8 + 4 * 6;
inline constexpr size_t kHeaderSize = kHeaderFixedSize + kSectionCount * kSectionEntrySize;
static_assert(kHeaderSize == 112);

inline constexpr size_t kOffVersion = 8;
inline constexpr size_t kOffHeaderSize = 10;
inline constexpr size_t kOffFlags = 12;
inline constexpr size_t kOffTotalSize = 16;
inline constexpr size_t kOffFieldCount = 24;
inline constexpr size_t kOffPropCount = 28;
inline constexpr size_t kOffRowCount = 32;
inline constexpr size_t kOffRecordCount = 36;
inline constexpr size_t kOffLogCount = 40;
inline constexpr size_t kOffReserved = 44;
inline constexpr size_t kOffDirectory = kHeaderFixedSize;

enum Section : size_t { kFields = 0, kProps = 1, kRecords = 2, kLog = 3 };

// Field entry: type, reserved, flags, size, precision, name length.
inline constexpr size_t kFieldEntrySize = 1 + 1 + 2 + 4 + 4 + 4;
static_assert(kFieldEntrySize == 16);

// Property item head: owner, kind, three reserved bytes, name length, value
// length; the name and the value follow, then zeros to an 8-byte boundary.
inline constexpr size_t kPropHeadSize = 4 + 1 + 3 + 4 + 4;
static_assert(kPropHeadSize == 16);
inline constexpr uint32_t kDatasetOwner = 0xFFFFFFFFu;
enum PropKind : uint8_t { kPropInt = 1, kPropDouble = 2, kPropBytes = 3 };

// Log entry: kind, three reserved bytes, record row, image row.
inline constexpr size_t kLogEntrySize = 1 + 3 + 4 + 4;
static_assert(kLogEntrySize == 12);
enum LogKind : uint8_t { kLogInsert = 1, kLogModify = 2, kLogDelete = 3 };
inline constexpr uint32_t kNoRow = 0xFFFFFFFFu;

// Trailer: CRC-32C of every byte before it, then a reserved word.
inline constexpr size_t kTrailerSize = 4 + 4;

// Every section and column block starts on this boundary.
inline constexpr size_t kAlignment = 8;

// Limits a packet (and create_data) must keep.
inline constexpr uint32_t kMaxFields = 4096;
inline constexpr uint32_t kMaxNameSize = 1024;
inline constexpr uint32_t kMaxStringSize = 65535;      // bytes
inline constexpr uint32_t kMaxWideStringSize = 32767;  // UTF-16 code units
inline constexpr size_t kStringLengthSize = 2;         // u16 length before each slot

inline constexpr uint64_t AlignUp(uint64_t n) {
  return (n + kAlignment - 1) & ~uint64_t{kAlignment - 1};
}

}  // namespace engine::format
