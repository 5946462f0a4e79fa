#include "timing/BenchReport.h"

#include <algorithm>
#include <cstdio>

#include "text/JsonText.h"

namespace cdstool {

namespace {

constexpr const char* kKeys[kBenchPhaseCount] = {"write_back", "read", "load", "ordering", "all"};
constexpr const char* kLabels[kBenchPhaseCount] = {"write-back", "read", "load", "ordering", "all"};

std::string Milliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

}  // namespace

const char* BenchPhaseKey(BenchPhase phase) { return kKeys[static_cast<std::size_t>(phase)]; }

PhaseSummary Summarize(std::vector<double> samples) {
  PhaseSummary summary;
  if (samples.empty()) return summary;
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  summary.min = samples.front();
  summary.max = samples.back();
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
  std::string out =
      "{\"file\":" + JsonString(result.file) + ",\"index\":" + JsonString(result.index) +
      ",\"records\":" + std::to_string(result.records) +
      ",\"cycles\":" + std::to_string(result.cycles) + ",\"unit\":\"ms\",\"phases\":{";
  for (std::size_t i = 0; i < kBenchPhaseCount; ++i) {
    const PhaseSummary s = Summarize(result.samples[i]);
    if (i > 0) out += ',';
    out += std::string("\"") + kKeys[i] + "\":{\"min\":" + Milliseconds(s.min) +
           ",\"median\":" + Milliseconds(s.median) + ",\"max\":" + Milliseconds(s.max) + "}";
  }
  return out + "}}\n";
}

}  // namespace cdstool
