#pragma once
// Text at the grid's edge: our strings are code page 950 bytes, Qt's are
// Unicode.

#include <QString>

#include "core/String.h"

namespace ui::grid {

inline QString ToQString(const core::String& text) {
  return QString::fromStdString(core::ToUtf8(text));
}

// False when `text` holds a character that code page 950 cannot hold.
inline bool TryFromQString(const QString& text, core::String& out) {
  return core::TryFromUtf8(text.toStdString(), out);
}

}  // namespace ui::grid
