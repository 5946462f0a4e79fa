#pragma once
// The first bytes of a file and its size, so that a reader can judge a
// file by its header before it reads, and allocates for, the rest.

#include <cstdint>

#include "core/Files.h"

namespace core {

// Fills `prefix` with up to `count` first bytes of the regular file at
// `path` and `size` with the file's size. False, with nothing filled, when
// the path is no regular file that can be opened and read; the whole read
// then reports why.
bool ReadFilePrefix(const String& path, std::size_t count, Bytes& prefix, std::uint64_t& size);

}  // namespace core
