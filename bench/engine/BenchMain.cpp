// Runs the engine's benchmarks and closes with the table of ratios.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include "RatioReport.h"

int main(int argc, char** argv) {
  // Every large block comes fresh from the system, for the engine and the
  // baselines alike; otherwise the allocator's adaptive threshold would
  // hand some of them recycled, already-mapped memory and not others.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
