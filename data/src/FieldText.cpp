/*
 * Turns text into 64-bit integers and finite doubles. Both parsers strip blanks and one leading
 * plus sign through a shared helper, then accept the text only if std::from_chars consumes all of
 * it.
 */
#include "FieldText.h"

#include <charconv>
#include <cmath>

namespace data {

namespace {

// The digits without the blanks around them and a leading "+", which
// std::from_chars does not take.
std::string_view Digits(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

}  // namespace

NumberText ParseWholeNumber(std::string_view text, std::int64_t& value) {
  const std::string_view digits = Digits(text);
  const char* end = digits.data() + digits.size();
  const auto result = std::from_chars(digits.data(), end, value);
  // On overflow from_chars still moves past all the digits, so twenty nines are out of range,
  // while the same digits followed by "x" are malformed. Use value only after kOk: "12x" has
  // already stored 12.
  if (digits.empty() || result.ptr != end || result.ec == std::errc::invalid_argument) {
    return NumberText::kMalformed;
  }
  return result.ec == std::errc::result_out_of_range ? NumberText::kOutOfRange : NumberText::kOk;
}

bool ParseDecimal(std::string_view text, double& value) {
  const std::string_view digits = Digits(text);
  const char* end = digits.data() + digits.size();
  // Parsing goes into a local, so the caller's value stays untouched when the result is false.
  double parsed = 0;
  const auto result = std::from_chars(digits.data(), end, parsed);
  if (digits.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace data
