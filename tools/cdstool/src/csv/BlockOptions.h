#pragma once
// What the readers of a CSV input in blocks on several threads share: how
// many workers, how large a block, and the per-record checks every block's
// records go through as a reading from the start checks them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cdstool {

struct BlockOptions {
  std::size_t threads = 2;  // workers
  std::size_t blockBytes = 1 << 20;
  bool fillMissing = false;
  // Where the fields come from, for a row of another width.
  std::string_view fields = "the header";
  const std::vector<std::string>* nullMarkers = nullptr;
};

}  // namespace cdstool
