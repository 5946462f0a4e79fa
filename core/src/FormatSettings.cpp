#include "core/FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

namespace core {
namespace {

// The locale that governs numbers, as the environment names it.
const char* NumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

}  // namespace

FormatSettings& DefaultFormatSettings() {
  static FormatSettings settings{DecimalSeparatorOfLocale(NumericLocaleName())};
  return settings;
}

void ReadDecimalSeparator() {
  DefaultFormatSettings().DecimalSeparator = DecimalSeparatorOfLocale(NumericLocaleName());
}

char DecimalSeparatorOfLocale(const char* localeName) {
  if (!localeName) return '.';
  // A locale object of our own: the process's locale is never changed.
  locale_t locale = newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(0));
  if (!locale) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  // One ASCII byte; anything else (a multi-byte character, a byte that
  // code page 950 would read as a lead byte) cannot serve.
  char separator = '.';
  if (radix && std::strlen(radix) == 1 && static_cast<unsigned char>(radix[0]) < 0x80) {
    separator = radix[0];
  }
  freelocale(locale);
  return separator;
}

String FloatToStr(long double value) { return FloatToStr(value, DefaultFormatSettings()); }

}  // namespace core
