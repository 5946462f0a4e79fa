#include "navigator/NavigatorRules.h"

namespace ui::navigator {

ButtonStates EnabledButtons(const DataSetFlags& f) {
  ButtonStates on{};
  if (!f.open) return on;  // all ten disabled while inactive
  auto set = [&on](TNavigateBtn button, bool enabled) { on[static_cast<int>(button)] = enabled; };
  set(TNavigateBtn::nbFirst, !f.atStart);
  set(TNavigateBtn::nbPrior, !f.atStart);
  set(TNavigateBtn::nbNext, !f.atEnd);
  set(TNavigateBtn::nbLast, !f.atEnd);
  set(TNavigateBtn::nbInsert, f.modifiable);
  set(TNavigateBtn::nbDelete, f.modifiable && !f.empty);
  set(TNavigateBtn::nbEdit, f.modifiable && !f.editing);
  set(TNavigateBtn::nbPost, f.modifiable && f.editing);
  set(TNavigateBtn::nbCancel, f.modifiable && f.editing);
  set(TNavigateBtn::nbRefresh, f.modifiable);
  return on;
}

namespace {

struct ButtonText {
  const char* name;
  const char* glyph;
};

constexpr ButtonText kButtons[kNavigateButtonCount] = {
    {"First", "DBN_FIRST"},     {"Prior", "DBN_PRIOR"},   {"Next", "DBN_NEXT"},
    {"Last", "DBN_LAST"},       {"Insert", "DBN_INSERT"}, {"Delete", "DBN_DELETE"},
    {"Edit", "DBN_EDIT"},       {"Post", "DBN_POST"},     {"Cancel", "DBN_CANCEL"},
    {"Refresh", "DBN_REFRESH"},
};

}  // namespace

const char* ButtonName(TNavigateBtn button) { return kButtons[static_cast<int>(button)].name; }

const char* ButtonGlyph(TNavigateBtn button) { return kButtons[static_cast<int>(button)].glyph; }

}  // namespace ui::navigator
