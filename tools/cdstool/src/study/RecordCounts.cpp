#include "study/RecordCounts.h"

#include <algorithm>
#include <string>

#include "ToolError.h"

namespace cdstool {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A count's text taken apart: value = digits * 10^(exponent - fractionDigits).
struct CountParts {
  bool negative = false;
  std::string digits;  // mantissa digits, without the point
  int fractionDigits = 0;
  int exponent = 0;
};

// Digits, an optional fraction, an optional exponent; a leading minus is
// read too, so that "-5" is reported as a count below 1. Throws UsageError
// for any other text.
CountParts SplitCount(std::string_view text, const std::string& shown) {
  const auto notACount = [&] {
    return UsageError("--records: \"" + shown +
                      "\" is not a record count (write 100000, 1e6 or 2.5e5)");
  };
  CountParts parts;
  if (!text.empty() && text.front() == '-') {
    parts.negative = true;
    text.remove_prefix(1);
  }
  std::size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) parts.digits += text[i++];
  if (parts.digits.empty()) throw notACount();
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) parts.digits += text[i++];
    parts.fractionDigits = static_cast<int>(i - start);
    if (parts.fractionDigits == 0) throw notACount();
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) {
      parts.exponent =
          std::min(parts.exponent * 10 + (text[i++] - '0'), 1000);  // far past any limit
    }
    if (i == start || i < text.size()) throw notACount();
  }
  if (i != text.size()) throw notACount();
  return parts;
}

// The count the parts make, checked to be whole and within 1 to
// kMaxStudyRecords. Exact arithmetic on the digits: a count is never rounded
// into or out of range.
std::int64_t CountValue(CountParts parts, const std::string& shown) {
  std::string& digits = parts.digits;
  int shift = parts.exponent - parts.fractionDigits;
  while (shift < 0 && digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++shift;
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (shift < 0 && digits != "0") {
    throw ToolError("--records: \"" + shown + "\" is not a whole number of records");
  }
  const bool zero = digits == "0";
  // Anything with more than 10 digits is beyond the limit already.
  const bool huge = !zero && digits.size() + static_cast<std::size_t>(std::max(shift, 0)) > 10;
  std::int64_t value = 0;
  if (!huge && !zero) {
    value = std::stoll(digits);
    for (int s = 0; s < shift; ++s) value *= 10;
  }
  if (parts.negative || zero) {
    throw ToolError("--records: " + shown + " is below 1; a study needs at least one record");
  }
  if (huge || value > kMaxStudyRecords) {
    throw ToolError("--records: " + shown + " is above " + std::to_string(kMaxStudyRecords) +
                    ", the most records a dataset holds");
  }
  return value;
}

std::int64_t ParseCount(std::string_view text) {
  const std::string shown(text);
  return CountValue(SplitCount(text, shown), shown);
}

}  // namespace

std::vector<std::int64_t> ParseRecordCounts(std::string_view text) {
  std::vector<std::int64_t> counts;
  while (true) {
    const std::size_t comma = text.find(',');
    counts.push_back(ParseCount(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

}  // namespace cdstool
