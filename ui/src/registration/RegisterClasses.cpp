/*
 * Runs the per-family registration functions once per process and holds the colour reader they
 * share. TComponent is registered first, with an empty base name, and the families that name it as
 * their base follow.
 */
#include "RegisterClasses.h"

#include <mutex>

#include "ui/Registration.h"

namespace ui {

namespace registration {

// Accepts a colour either as an integer, read with the limits 0 and 0xFFFFFF, or as one of the
// names listed below.
TColor ColorValue(const components::PropertyValue& value) {
  if (value.kind() == components::PropertyValue::Kind::kInteger) {
    return static_cast<TColor>(value.AsInteger(0, 0xFFFFFF));
  }
  return value.AsEnum<TColor>({{"clBtnFace", clBtnFace},
                               {"clBtnText", clBtnText},
                               {"clBtnHighlight", clBtnHighlight},
                               {"clBtnShadow", clBtnShadow},
                               {"clWindow", clWindow},
                               {"clWindowText", clWindowText},
                               {"clHighlight", clHighlight},
                               {"clHighlightText", clHighlightText},
                               {"clBlack", clBlack},
                               {"clWhite", clWhite}});
}

}  // namespace registration

void RegisterComponentClasses() {
  static std::once_flag once;
  // Later calls return without registering again. If a step throws, the flag stays unset and the
  // next call starts over from TComponent.
  std::call_once(once, [] {
    components::ClassRegistration<components::TComponent>("TComponent", "");
    registration::RegisterControls();
    registration::RegisterBrowsingControls();
    registration::RegisterDataClasses();
  });
}

}  // namespace ui
