#pragma once
// The record counts a study runs at, as --records gives them.

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace cdstool {

// The most records a dataset holds: the data layer counts them in an int.
inline constexpr std::int64_t kMaxStudyRecords = std::numeric_limits<int>::max();

// Parses counts separated by commas, each a whole number written out
// (100000) or with a power of ten (1e6, 2.5e5). Returns them in ascending
// order, each once. Throws UsageError for text that is not such a list and
// ToolError for a count below 1 or above kMaxStudyRecords.
std::vector<std::int64_t> ParseRecordCounts(std::string_view text);

}  // namespace cdstool
