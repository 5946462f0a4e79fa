#include "grid/BrowsingGlyphs.h"

#include <QString>

// The resource file is linked from a static library, so it is registered
// explicitly; Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterBrowsingResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(browsing);
    return true;
  }();
  (void)registered;
}

namespace ui::grid {

QPixmap BrowsingGlyph(const char* name) {
  RegisterBrowsingResources();
  return QPixmap(QStringLiteral(":/browsing/") + QLatin1String(name));
}

}  // namespace ui::grid
