/*
 * Closes a dataset, gives it a new index and opens it again, returning how long the closing and
 * the whole run took.
 */
#include "data/TimedReopen.h"

#include <chrono>

#include "core/TickCount.h"

namespace data {

ReopenTimes TimedReopen(TClientDataSet& dataSet, const core::String& indexFieldNames) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  ReopenTimes times;
  times.startTick = core::TickCount();
  const Clock::time_point start = Clock::now();
  dataSet.Close();
  const Clock::time_point closed = Clock::now();
  // Set between Close and Open, so the index is in place when the records are loaded.
  dataSet.SetIndexFieldNames(indexFieldNames);
  dataSet.Open();
  const Clock::time_point end = Clock::now();
  times.endTick = core::TickCount();
  times.closeMs = ms(start, closed);
  // Counts from the same start as closeMs, so it includes the closing time.
  times.allMs = ms(start, end);
  return times;
}

}  // namespace data
