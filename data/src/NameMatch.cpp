/*
 * Walks the text once, cutting it at each semicolon and trimming every piece.
 */
#include "NameMatch.h"

namespace data {

std::vector<core::String> SplitFieldNames(const core::String& text) {
  std::vector<core::String> names;
  const std::string_view all = text.view();
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(';', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view piece = core::TrimBlanks(all.substr(start, end - start));
    const bool last = end == all.size();
    // Empty text still gives one empty name, while "a;" gives just "a".
    if (!(last && piece.empty() && !names.empty())) names.emplace_back(piece);
    start = end + 1;
  }
  return names;
}

}  // namespace data
