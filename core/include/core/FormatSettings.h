#pragma once
// Number formatting: the decimal separator setting and FloatToStr.

#include "core/String.h"

namespace core {

struct FormatSettings {
  char DecimalSeparator = '.';
};

// The process-wide settings. Read at start-up; written only by
// ReadDecimalSeparator, which the application calls again when the system's
// settings change.
FormatSettings& DefaultFormatSettings();

// Reads the user's decimal separator from the locale named by the
// environment (LC_ALL, then LC_NUMERIC, then LANG) into the process-wide
// settings, without changing the process's own locale.
void ReadDecimalSeparator();

// The decimal separator of the named locale: its one-byte radix character,
// or '.' when the locale cannot be loaded or its separator is not one byte.
char DecimalSeparatorOfLocale(const char* localeName);

// The general number format with 15 significant digits: "0" for zero, fixed
// notation for decimal exponents -3 to 15, scientific ("1.5E20", "1E-5")
// otherwise, no thousands separators.
String FloatToStr(long double value, const FormatSettings& settings);
String FloatToStr(long double value);

}  // namespace core
