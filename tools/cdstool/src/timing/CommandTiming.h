#pragma once
// The program's command as its status panel times it, for bench and study:
// close (the dataset writes its whole data back), set the index field
// names, open.

#include "core/String.h"
#include "data/TClientDataSet.h"

namespace cdstool {

struct CommandTime {
  double writeBackMs = 0;  // the close
  double allMs = 0;        // close, set the index field names, open
};

CommandTime TimeCommand(data::TClientDataSet& dataSet, const core::String& indexNames);

}  // namespace cdstool
