/*
 * Writes doubles and counted nouns as text, independent of the locale.
 */
#include "text/NumberText.h"

#include <charconv>
#include <cmath>

namespace cdstool {

std::string FormatDouble(double value) {
  if (std::isnan(value)) return "nan";
  char text[32];
  // Without a precision, to_chars picks the shortest exact digits, at most 24 characters.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

std::string CountOf(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace cdstool
