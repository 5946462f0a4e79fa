/*
 * Turns finished benchmark runs into ratios with their targets. Each reported run is filed under
 * its name and record count, with its seconds in one map and its counters in another. The closing
 * step looks figures up by those same keys, so a name spelled here must match the registered one
 * exactly. A ratio whose two figures were not both measured, for example under a filter, is left
 * out without a message.
 */
#include "RatioReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

// "Load/1000000/real_time", "Cycle/1000000/min_time:2.000/real_time" and
// "Peak/1000000/iterations:1/real_time" -> "Load/1000000" and so on: the
// name and the record count, without the run's settings.
std::string Key(const std::string& name) {
  // The search for the next slash begins one past `start`, so each part after the first keeps its
  // leading slash. The kept parts can then be joined as they are, "Load" and "/1000000" giving
  // "Load/1000000".
  std::string key;
  size_t start = 0;
  while (start < name.size()) {
    size_t end = name.find('/', start + 1);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part != "/real_time" && part != "/manual_time" && part.rfind("/iterations:", 0) != 0 &&
        part.rfind("/min_time:", 0) != 0) {
      key += part;
    }
    start = end;
  }
  return key;
}

}  // namespace

void RatioReporter::CommandTable() const {
  // "Command/N:counter" -> N, in increasing order
  std::map<size_t, std::map<std::string, double>> sizes;
  // The keys are sorted as text in `counters_`, where "Command/1000000" comes before
  // "Command/200000"; the outer map's numeric key puts the sizes right.
  for (const auto& [key, value] : counters_) {
    if (key.rfind("Command/", 0) != 0) continue;
    const size_t colon = key.find(':');
    // 8 is the length of "Command/", and the parse stops by itself at the colon.
    const size_t n = std::strtoull(key.c_str() + 8, nullptr, 10);
    sizes[n][key.substr(colon + 1)] = value;
  }
  if (sizes.empty()) return;
  std::printf(
      "\nThe command beside its least work, interleaved (medians of 5 rounds)\n"
      "%12s %10s %10s %8s %10s %8s %8s %8s %9s %9s %8s\n",
      "records", "cycle ms", "least ms", "c/least", "w-back ms", "wb/floor", "wb med/", "ns/rec",
      "need MB", "peak MB", "peak/");
  std::printf("%12s %10s %10s %8s %10s %8s %8s %8s %9s %9s %8s\n", "", "", "", "<=1.15", "",
              "<=1.2", "min<=1.2", "", "", "", "need<=1.05");
  // Zero in `lowest` means that no size has been seen yet; without that test the minimum would
  // stay at 0. With 50 and 55 ns per record the closing line shows 1.100.
  double lowest = 0, highest = 0;
  for (const auto& [n, c] : sizes) {
    // The init-capture is needed because a structured binding cannot be captured directly before
    // C++20. A missing counter reads as 0, so its row is still printed.
    auto at = [&c = c](const char* name) {
      auto it = c.find(name);
      return it == c.end() ? 0.0 : it->second;
    };
    std::printf("%12zu %10.1f %10.1f %8.3f %10.1f %8.3f %8.3f %8.1f %9.0f %9.0f %8.3f\n", n,
                at("cycle_ms"), at("least_ms"), at("cycle_x_least"), at("wb_ms"), at("wb_x_floor"),
                at("wb_med_x_min"), at("ns_per_record"), at("columns_MB") + at("packet_MB"),
                at("peak_MB"), at("peak_x_need"));
    const double ns = at("ns_per_record");
    lowest = lowest == 0 ? ns : std::min(lowest, ns);
    highest = std::max(highest, ns);
  }
  if (sizes.size() > 1) {
    std::printf("cost per record, highest / lowest over these sizes: %.3f   (target <= 1.15)\n",
                highest / lowest);
  }
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Aggregates, such as a mean over repetitions, are skipped. Repetitions share one key, so the
    // last one reported is the one that stays.
    if (run.run_type != Run::RT_Iteration) continue;
    const std::string key = Key(run.benchmark_name());
    // The adjusted time is per iteration in the run's own unit, and the division brings it to
    // seconds: 12.5 in milliseconds becomes 0.0125.
    seconds_[key] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [name, counter] : run.counters) counters_[key + ":" + name] = counter.value;
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  // -1 marks a figure that was not measured; `line` and `faster` print nothing when either side is
  // negative.
  auto get = [&](const std::string& name, size_t n) {
    auto it = seconds_.find(name + "/" + std::to_string(n));
    return it == seconds_.end() ? -1.0 : it->second;
  };
  auto line = [](const char* what, double engine, double base, const char* target) {
    if (engine < 0 || base < 0) return;
    std::printf("  %-44s %10.3f ms vs %10.3f ms = %7.3fx   (target %s)\n", what, engine * 1e3,
                base * 1e3, engine / base, target);
  };
  // Divides the other way round from `line`, so a larger number is better: 0.02 s against a peer's
  // 0.3 s prints 15.0x faster.
  auto faster = [](const char* what, double engine, double peer, const char* target) {
    if (engine < 0 || peer < 0) return;
    std::printf("  %-44s %10.3f ms vs %10.3f ms: %7.1fx faster   (target %s)\n", what, engine * 1e3,
                peer * 1e3, peer / engine, target);
  };
  std::printf("\nRatios to the baselines measured in this run\n");
  // These repeat the counts the engine benchmarks are registered with. A count added only there
  // would be measured but get no ratios here.
  for (size_t n : {10000u, 100000u, 1000000u, 5000000u}) {
    std::printf("%zu records:\n", n);
    line("load / memcpy into a fresh buffer", get("Load", n), get("Load_memcpy", n),
         "<= 1.5 at 10^6");
    line("serialize / memcpy of the result", get("Save", n), get("Save_memcpy", n),
         "<= 1.5 at 10^6");
    line("order on integer t1 / radix sort of pairs", get("OrderInt", n), get("OrderInt_radix", n),
         "<= 1.5 at 10^6");
    line("order on string t1 / stable_sort of indices", get("OrderString", n),
         get("OrderString_stable_sort", n), "<= 0.25 at 10^6");
    line("order on string t1 / order on integer t1", get("OrderString", n), get("OrderInt", n),
         "<= 1.5");
    line("command cycle / its primitive steps", get("Cycle", n), get("Cycle_primitives", n),
         "<= 1.5 at 10^6");
    line("command cycle / the floor in warm memory", get("Cycle", n), get("Cycle_floor", n),
         "<= 1.25");
    faster("command cycle vs SQLite's job (no index)", get("Cycle", n), get("SqliteJob", n),
           ">= 10 at 10^6");
    faster("command cycle vs SQLite's job (index on t1)", get("Cycle", n),
           get("SqliteJobIndexed", n), ">= 10 at 10^6");
    faster("open vs SQLite's ordered read (no index)", get("Open", n), get("SqliteOrderedRead", n),
           ">= 20 at 10^6");
    faster("open vs SQLite's ordered read (index)", get("Open", n),
           get("SqliteOrderedReadIndexed", n), ">= 20 at 10^6");
    // What no engine can beat here: the same jobs done by the primitive steps.
    faster("(bound) primitive steps vs SQLite's job", get("Cycle_primitives", n),
           get("SqliteJob", n), "-");
    faster("(bound) reading the file vs SQLite's read", get("ReadFile", n),
           get("SqliteOrderedRead", n), "-");
  }
  const double small = get("Cycle", 100000), middle = get("Cycle", 1000000),
               large = get("Cycle", 5000000);
  // All three sizes are needed. A cycle of 0.005 s at 10^5 is 50 ns per record and one of 0.3 s at
  // 5*10^6 is 60 ns, so the growth prints as 1.200.
  if (small > 0 && middle > 0 && large > 0) {
    std::printf("cost per record of a cycle at 10^5 / 10^6 / 5*10^6: %.0f / %.0f / %.0f ns\n",
                small / 1e5 * 1e9, middle / 1e6 * 1e9, large / 5e6 * 1e9);
    std::printf("cost per record of a cycle, 5*10^6 / 10^5: %.3f   (target <= 1.25)\n",
                (large / 5000000) / (small / 100000));
  }
  CommandTable();
  // This fixed key matches because `Key` has removed the "/iterations:1" and "/real_time" that the
  // run's full name carries.
  auto peak = counters_.find("CyclePeakMemory/1000000:peak_x_packet");
  if (peak != counters_.end()) {
    std::printf("peak memory of a cycle at 10^6, over the packet's size: %.2fx   (target <= 2)\n",
                peak->second);
  }
}

}  // namespace bench
