// The general number format with 15 significant digits.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/FormatSettings.h"

namespace core {
namespace {

constexpr int kConversionDigits = 18;
constexpr int kSignificantDigits = 15;
// Decimal exponents (of the form 0.d1d2... x 10^E) written in fixed notation.
constexpr int kLowestFixedExponent = -3;
constexpr int kHighestFixedExponent = 15;

// A non-zero finite magnitude as 0.d1...dn x 10^exponent, d1 not zero,
// n from 1 to 15, no trailing zeros.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(long double magnitude) {
  // 18 significant digits, rounded to nearest by the C library. Only the
  // digits and the exponent are read back, so the process's own locale
  // (which may change the radix printf writes) does not matter.
  char text[64];
  std::snprintf(text, sizeof text, "%.*Le", kConversionDigits - 1, magnitude);
  Decimal result;
  const char* p = text;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') result.digits += *p;
  }
  result.exponent = static_cast<int>(std::strtol(*p ? p + 1 : p, nullptr, 10)) + 1;

  // Down to 15 digits, halves away from zero.
  bool roundUp = result.digits[kSignificantDigits] >= '5';
  result.digits.resize(kSignificantDigits);
  for (int i = kSignificantDigits - 1; roundUp && i >= 0; --i) {
    if (result.digits[i] == '9') {
      result.digits[i] = '0';
    } else {
      ++result.digits[i];
      roundUp = false;
    }
  }
  if (roundUp) {  // 999... carried into a new leading digit.
    result.digits.insert(result.digits.begin(), '1');
    result.digits.pop_back();
    ++result.exponent;
  }
  result.digits.erase(result.digits.find_last_not_of('0') + 1);
  return result;
}

std::string Fixed(const Decimal& d, char separator) {
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent > 0) {
    std::string out = d.digits.substr(0, std::min(count, d.exponent));
    out.append(static_cast<std::size_t>(std::max(0, d.exponent - count)), '0');
    if (count > d.exponent) out += separator + d.digits.substr(d.exponent);
    return out;
  }
  return std::string("0") + separator + std::string(-d.exponent, '0') + d.digits;
}

std::string Scientific(const Decimal& d, char separator) {
  std::string out(1, d.digits[0]);
  if (d.digits.size() > 1) out += separator + d.digits.substr(1);
  return out + "E" + std::to_string(d.exponent - 1);
}

}  // namespace

String FloatToStr(long double value, const FormatSettings& settings) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";  // Negative zero too: never a sign.

  Decimal d = ToDecimal(std::fabs(value));
  std::string out = value < 0 ? "-" : "";
  if (d.exponent >= kLowestFixedExponent && d.exponent <= kHighestFixedExponent) {
    out += Fixed(d, settings.DecimalSeparator);
  } else {
    out += Scientific(d, settings.DecimalSeparator);
  }
  return String(std::move(out));
}

}  // namespace core
