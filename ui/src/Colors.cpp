/*
 * Turns a stored colour into a Qt colour, using the window colour for a role outside the palette's
 * range.
 */
#include "ui/Colors.h"

namespace ui {

QColor ToQColor(TColor color, const QPalette& palette) {
  if ((color & kSystemColorFlag) == kSystemColorFlag) {
    auto role = static_cast<QPalette::ColorRole>(color & ~kSystemColorFlag);
    if (role < QPalette::NColorRoles) return palette.color(role);
    return palette.color(QPalette::Window);
  }
  // Red is the lowest byte: 0x0000FF is pure red.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace ui
