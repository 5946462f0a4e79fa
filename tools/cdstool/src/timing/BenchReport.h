#pragma once
// The figures of a bench run and their two printed forms: a table for
// people and one JSON object for scripts.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace cdstool {

// The phases of one command, in the order they happen, then the whole.
enum class BenchPhase { kWriteBack, kRead, kLoad, kOrdering, kAll };
inline constexpr std::size_t kBenchPhaseCount = 5;

// "write_back", "read", "load", "ordering", "all": the JSON keys.
const char* BenchPhaseKey(BenchPhase phase);

struct PhaseSummary {
  double min = 0;
  double median = 0;
  double max = 0;
};

// Min, median (the mean of the middle two for an even count) and max.
PhaseSummary Summarize(std::vector<double> samples);

struct BenchResult {
  std::string file;   // as given, UTF-8
  std::string index;  // the index field names, UTF-8; empty for none
  std::size_t records = 0;
  std::size_t cycles = 0;
  // Milliseconds of each phase in each cycle, indexed by BenchPhase.
  std::array<std::vector<double>, kBenchPhaseCount> samples;
};

std::string BenchTable(const BenchResult& result);
// {"file":..., "index":..., "records":N, "cycles":K, "unit":"ms",
//  "phases":{"write_back":{"min":..,"median":..,"max":..}, ..., "all":{...}},
//  "first":{"write_back":.., ..., "all":..}} (the first cycle's figures)
std::string BenchJson(const BenchResult& result);

}  // namespace cdstool
