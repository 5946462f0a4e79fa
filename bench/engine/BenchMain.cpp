// Runs the engine's benchmarks and closes with the table of ratios.
#include <benchmark/benchmark.h>

#include "RatioReport.h"

int main(int argc, char** argv) {
  // The allocator keeps its defaults, as in the program: blocks past its
  // mapping threshold (every packet-sized buffer at 10^6 records) come
  // fresh from the system at each allocation.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
