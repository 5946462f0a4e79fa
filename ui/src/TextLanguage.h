#pragma once
// The language of a text's parts, for assistive technology: the program's
// own Chinese (its captions, its status text) is Traditional Chinese, the
// rest is in the user's language. A reader that switches voices by
// language reads it from the text's "language" attribute.

#include <QString>

namespace ui {

// The language tag (BCP 47) of the program's Chinese texts.
inline constexpr const char* kChineseTextLanguage = "zh-TW";

// The attributes of the run of `text` around `offset` that is in one
// language ("language:zh-TW;"), and where that run starts and ends. Past
// the end, the last run's.
QString LanguageAttributes(const QString& text, int offset, int* startOffset, int* endOffset);

}  // namespace ui
