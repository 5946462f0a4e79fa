#pragma once
// TFont: a font as the stored layout describes it.

#include <QFont>

#include "core/String.h"

namespace ui {

enum class TFontCharset { DEFAULT_CHARSET };

struct TFont {
  TFontCharset Charset = TFontCharset::DEFAULT_CHARSET;
  unsigned Color = 0;  // a system colour constant, e.g. clWindowText
  int Height = -16;    // negative: character height without internal leading
  core::String Name;   // code page 950
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;

  // The Qt font this stands for at the screen's current scale.
  QFont ToQFont() const;
};

}  // namespace ui
