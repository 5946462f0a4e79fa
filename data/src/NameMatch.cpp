#include "NameMatch.h"

#include <cctype>

namespace data {

bool SameFieldName(const core::String& a, const core::String& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i];
    const unsigned char y = b[i];
    if (core::IsLeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

std::vector<core::String> SplitFieldNames(const core::String& text) {
  std::vector<core::String> names;
  const std::string_view all = text.view();
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(';', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view piece = all.substr(start, end - start);
    while (!piece.empty() && static_cast<unsigned char>(piece.front()) <= ' ') {
      piece.remove_prefix(1);
    }
    while (!piece.empty() && static_cast<unsigned char>(piece.back()) <= ' ') {
      piece.remove_suffix(1);
    }
    const bool last = end == all.size();
    if (!(last && piece.empty() && !names.empty())) names.emplace_back(piece);
    start = end + 1;
  }
  return names;
}

}  // namespace data
