/*
 * Builds a value in place at the end of `out`, quoting only when needed; an inner quote is
 * doubled, so a"b becomes "a""b".
 */
#include "CsvWriter.h"

namespace cdstool {

void AppendCsvValue(std::string& out, std::string_view text, bool quoteEmpty) {
  const bool quote =
      (text.empty() && quoteEmpty) || text.find_first_of(",\"\r\n") != std::string_view::npos;
  if (!quote) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace cdstool
