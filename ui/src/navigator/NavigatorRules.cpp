/*
 * Turns a snapshot of dataset flags into one on/off value per navigator button, and supplies each
 * button's name, description and glyph from a table. Both halves use the integer value of
 * TNavigateBtn as an index, so the enum, ButtonStates and the table must agree on order. Nothing
 * here keeps state or touches a widget.
 */
#include "navigator/NavigatorRules.h"

namespace ui::navigator {

ButtonStates EnabledButtons(const DataSetFlags& f) {
  ButtonStates on{};
  if (!f.open) return on;  // all ten disabled while inactive
  // Beginning, end and editing are judged separately. An open, modifiable, empty dataset with
  // atStart and atEnd both true and editing false gets Insert, Edit and Refresh, and nothing else.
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
  const char* description;
  const char* glyph;
};

// Rows follow the enum's order, because the lookups below index by the cast value without a range
// check.
constexpr ButtonText kButtons[kNavigateButtonCount] = {
    {"First", "Go to the first record", "DBN_FIRST"},
    {"Prior", "Go to the previous record", "DBN_PRIOR"},
    {"Next", "Go to the next record", "DBN_NEXT"},
    {"Last", "Go to the last record", "DBN_LAST"},
    {"Insert", "Insert a new record", "DBN_INSERT"},
    {"Delete", "Delete the current record", "DBN_DELETE"},
    {"Edit", "Edit the current record", "DBN_EDIT"},
    {"Post", "Post the changes to the record", "DBN_POST"},
    {"Cancel", "Cancel the changes to the record", "DBN_CANCEL"},
    {"Refresh", "Refresh the records", "DBN_REFRESH"},
};

}  // namespace

const char* ButtonName(TNavigateBtn button) { return kButtons[static_cast<int>(button)].name; }

const char* ButtonDescription(TNavigateBtn button) {
  return kButtons[static_cast<int>(button)].description;
}

const char* ButtonGlyph(TNavigateBtn button) { return kButtons[static_cast<int>(button)].glyph; }

}  // namespace ui::navigator
