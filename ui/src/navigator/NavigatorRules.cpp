/*
 * Turns a dataset's flags into one enabled state per navigator button, and maps each button to its
 * texts and glyph name. Both halves index by the numeric value of TNavigateBtn, so a caller can
 * walk from 0 to kNavigateButtonCount - 1 across them. Nothing is kept between calls.
 */
#include "navigator/NavigatorRules.h"

#include "SpokenTexts.h"

namespace ui::navigator {

ButtonStates EnabledButtons(const DataSetFlags& f) {
  // Value-initialised to false, which the early return for a closed dataset relies on. An open,
  // modifiable, empty dataset that is not editing, with atStart and atEnd both set, ends with just
  // Insert, Edit and Refresh on.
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
  const char* description;
  const char* glyph;
};

// Rows must stay in the order of TNavigateBtn, since the lookups below index by its value. A
// missing row would still compile and leave null pointers; an extra one would not compile.
constexpr ButtonText kButtons[kNavigateButtonCount] = {
    {CDS_SPOKEN("First"), CDS_SPOKEN("Go to the first record"), "DBN_FIRST"},
    {CDS_SPOKEN("Prior"), CDS_SPOKEN("Go to the previous record"), "DBN_PRIOR"},
    {CDS_SPOKEN("Next"), CDS_SPOKEN("Go to the next record"), "DBN_NEXT"},
    {CDS_SPOKEN("Last"), CDS_SPOKEN("Go to the last record"), "DBN_LAST"},
    {CDS_SPOKEN("Insert"), CDS_SPOKEN("Insert a new record"), "DBN_INSERT"},
    {CDS_SPOKEN("Delete"), CDS_SPOKEN("Delete the current record"), "DBN_DELETE"},
    {CDS_SPOKEN("Edit"), CDS_SPOKEN("Edit the current record"), "DBN_EDIT"},
    {CDS_SPOKEN("Post"), CDS_SPOKEN("Post the changes to the record"), "DBN_POST"},
    {CDS_SPOKEN("Cancel"), CDS_SPOKEN("Cancel the changes to the record"), "DBN_CANCEL"},
    {CDS_SPOKEN("Refresh"), CDS_SPOKEN("Refresh the records"), "DBN_REFRESH"},
};

}  // namespace

const char* ButtonName(TNavigateBtn button) { return kButtons[static_cast<int>(button)].name; }

const char* ButtonDescription(TNavigateBtn button) {
  return kButtons[static_cast<int>(button)].description;
}

const char* ButtonGlyph(TNavigateBtn button) { return kButtons[static_cast<int>(button)].glyph; }

}  // namespace ui::navigator
