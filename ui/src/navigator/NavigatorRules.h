#pragma once
// When each navigator button is enabled, from the dataset's flags.

#include <array>

#include "ui/TDBNavigator.h"

namespace ui::navigator {

struct DataSetFlags {
  bool open = false;     // not inactive
  bool atStart = false;  // the dataset's at-start flag
  bool atEnd = false;    // the dataset's at-end flag
  bool modifiable = false;
  bool empty = true;
  bool editing = false;  // edit or insert state
};

using ButtonStates = std::array<bool, kNavigateButtonCount>;

ButtonStates EnabledButtons(const DataSetFlags& flags);

// The name a screen reader announces ("First", ..., "Refresh").
const char* ButtonName(TNavigateBtn button);
// What the button does, for screen readers ("Go to the first record", ...).
const char* ButtonDescription(TNavigateBtn button);
// The glyph resource ("DBN_FIRST", ..., "DBN_REFRESH").
const char* ButtonGlyph(TNavigateBtn button);

}  // namespace ui::navigator
