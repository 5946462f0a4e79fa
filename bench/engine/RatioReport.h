#pragma once
// Collects every run and, at the end, prints each engine figure as a ratio
// to its baseline (and to SQLite), with the targets beside them.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  // The Command/N figures, one line per record count.
  void CommandTable() const;

  std::map<std::string, double> seconds_;   // "Load/1000000" -> seconds per iteration
  std::map<std::string, double> counters_;  // "CyclePeakMemory/1000000:peak_x_packet"
};

}  // namespace bench
