#pragma once
// Reads the records section of a binary packet: one column block per field,
// copied (or, for the strings of version 2, scattered) into the columns a
// piece at a time, each piece checksummed and its values checked while it
// is in cache.

#include <cstdint>

#include "dataset.h"
#include "status.h"

namespace engine {

// The section is bytes [offset, offset + size) of `packet`, already known to
// lie inside it. `crc` holds the running checksum of every byte before the
// section and is extended over the section's bytes. `version` is the
// packet's, which decides the layout of string blocks. Large blocks are
// shared among up to `threads` threads (the calling one among them); the
// result is the same for any number.
Status ReadRecordsSection(const uint8_t* packet, uint64_t offset, uint64_t size, uint32_t rows,
                          uint16_t version, Dataset* data, uint32_t* crc, unsigned threads);

}  // namespace engine
