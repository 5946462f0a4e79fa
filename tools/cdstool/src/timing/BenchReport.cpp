/*
 * Reduces the timings of a bench run to minimum, median and maximum per phase and prints them as a
 * table or as one JSON line. Both forms call Summarize for each phase and take the phase's name
 * from an array at the same index.
 */
#include "timing/BenchReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/JsonText.h"

namespace cdstool {

namespace {

// Both arrays are indexed by the value of BenchPhase, so a change to the enum's order needs the
// same change here.
constexpr const char* kKeys[kBenchPhaseCount] = {"write_back", "read", "load", "ordering", "all"};
constexpr const char* kLabels[kBenchPhaseCount] = {"write-back", "read", "load", "ordering", "all"};

// Milliseconds to the microsecond, as the table prints them.
double Rounded(double ms) { return std::round(ms * 1000.0) / 1000.0; }

}  // namespace

const char* BenchPhaseKey(BenchPhase phase) { return kKeys[static_cast<std::size_t>(phase)]; }

// Takes a copy, since sorting the caller's samples would lose the cycle order that the "first"
// figures of BenchJson depend on.
PhaseSummary Summarize(std::vector<double> samples) {
  PhaseSummary summary;
  if (samples.empty()) return summary;
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  summary.min = samples.front();
  summary.max = samples.back();
  // For 1, 2, 4, 9 the middle indexes are 1 and 2, giving 3; for three samples it is index 1
  // alone.
  summary.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  return summary;
}

std::string BenchTable(const BenchResult& result) {
  std::string out = result.file + ": " + std::to_string(result.records) + " records, " +
                    std::to_string(result.cycles) + " cycles, " +
                    (result.index.empty() ? std::string("no index") : "index " + result.index) +
                    "\n";
  char line[128];
  std::snprintf(line, sizeof line, "%-12s %12s %12s %12s\n", "phase", "min ms", "median ms",
                "max ms");
  out += line;
  for (std::size_t i = 0; i < kBenchPhaseCount; ++i) {
    const PhaseSummary s = Summarize(result.samples[i]);
    std::snprintf(line, sizeof line, "%-12s %12.3f %12.3f %12.3f\n", kLabels[i], s.min, s.median,
                  s.max);
    out += line;
  }
  return out;
}

std::string BenchJson(const BenchResult& result) {
  Json out;
  AddJsonName(out, "file", result.file);
  out["index"] = result.index;
  out["records"] = result.records;
  out["cycles"] = result.cycles;
  out["unit"] = "ms";
  Json phases = Json::object();
  for (std::size_t i = 0; i < kBenchPhaseCount; ++i) {
    const PhaseSummary s = Summarize(result.samples[i]);
    phases[kKeys[i]] = {
        {"min", Rounded(s.min)}, {"median", Rounded(s.median)}, {"max", Rounded(s.max)}};
  }
  out["phases"] = std::move(phases);
  // The first cycle of a run meets memory the steady ones find ready.
  Json first = Json::object();
  for (std::size_t i = 0; i < kBenchPhaseCount; ++i) {
    // A phase without samples is left out here, while under "phases" it appears with zeros.
    if (!result.samples[i].empty()) first[kKeys[i]] = Rounded(result.samples[i].front());
  }
  out["first"] = std::move(first);
  return JsonLine(out);
}

}  // namespace cdstool
