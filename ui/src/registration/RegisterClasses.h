#pragma once
// The parts of RegisterComponentClasses, one per family of classes, and the
// property helpers they share.

#include "components/ClassRegistry.h"
#include "ui/Colors.h"
#include "ui/TFont.h"

namespace ui::registration {

void RegisterControls();
void RegisterBrowsingControls();
void RegisterDataClasses();

TColor ColorValue(const components::PropertyValue& value);

// Adds <prefix>.Charset, .Color, .Height, .Name and .Style for the font that
// `font(object)` gives; `changed(object)` runs after each.
template <typename T, typename FontOf, typename Changed>
void AddFontProperties(components::ClassRegistration<T>& reg, const char* prefix, FontOf font,
                       Changed changed);

}  // namespace ui::registration

#include "FontProperties.inl"
