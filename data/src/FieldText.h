#pragma once
// Small text helpers the field classes share.

#include <cstdint>
#include <string>
#include <string_view>

namespace data {

// Without the bytes up to the blank at both ends.
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

inline std::string DecimalText(std::int64_t value) { return std::to_string(value); }

}  // namespace data
