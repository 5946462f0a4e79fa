#pragma once
// The glyph bitmaps of the browsing controls, compiled into the program
// from ui/resources/browsing (see make_glyphs.py there).

#include <QPixmap>

namespace ui::grid {

// The bitmap of that resource name ("DBGARROW", "DBN_FIRST", ...); a null
// pixmap for an unknown name.
QPixmap BrowsingGlyph(const char* name);

}  // namespace ui::grid
