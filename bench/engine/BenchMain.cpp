// Runs the engine's benchmarks and closes with the table of ratios.
//
// By default every block of 256 KiB or more comes fresh from the system, for
// the engine and the baselines alike, so each figure includes the cost of
// mapping its memory at every size. With --allocator=defaults the allocator
// keeps its own adaptive threshold, as in the program: blocks up to 32 MiB
// are then recycled warm, larger ones still come fresh.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <cstring>

#include "RatioReport.h"

int main(int argc, char** argv) {
  bool allocator_defaults = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--allocator=defaults") == 0) {
      allocator_defaults = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (!allocator_defaults) mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
