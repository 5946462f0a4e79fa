/*
 * Times closing and reopening a dataset on a steady clock, which changes to the system time do not
 * move.
 */
#include "timing/CommandTiming.h"

#include <chrono>

namespace cdstool {

CommandTime TimeCommand(data::TClientDataSet& dataSet, const core::String& indexNames) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  const Clock::time_point start = Clock::now();
  dataSet.Close();
  const Clock::time_point closed = Clock::now();
  dataSet.SetIndexFieldNames(indexNames);
  dataSet.Open();
  const Clock::time_point end = Clock::now();
  // The second figure includes the first: 30 ms closing and 50 ms reopening give {30, 80}.
  return {ms(start, closed), ms(start, end)};
}

}  // namespace cdstool
