#pragma once
// The program's command on a client dataset: close it (an open dataset
// writes its whole data back), give it index field names, open it again,
// and time that. The form's buttons show the tick interval; the tool's
// bench and study use the finer clock.

#include <cstdint>

#include "core/String.h"
#include "data/TClientDataSet.h"

namespace data {

struct ReopenTimes {
  // The millisecond tick count read before the close and after the open.
  std::uint32_t startTick = 0;
  std::uint32_t endTick = 0;
  // The same interval on the steady clock, read inside the two ticks:
  // the close alone (the write-back) and close, names and open together.
  double closeMs = 0;
  double allMs = 0;
};

// Closes `dataSet`, sets its IndexFieldNames (empty clears them), opens it.
// A failure of the close or the open leaves as an exception, with nothing
// timed returned.
ReopenTimes TimedReopen(TClientDataSet& dataSet, const core::String& indexFieldNames);

}  // namespace data
