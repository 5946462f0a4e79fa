// Runs the engine's benchmarks and closes with the table of ratios.
//
// By default every block of 256 KiB or more comes fresh from the system, for
// the engine and the baselines alike, so each figure includes the cost of
// mapping its memory at every size. With --allocator=defaults the allocator
// keeps its own adaptive threshold, as in the program: blocks up to 32 MiB
// are then recycled warm, larger ones still come fresh.
//
// The command beside its least work ("Command/N") runs at 10^6 records;
// --large adds 10^7, 2*10^7 and 5*10^7 (minutes, and at the largest some
// 15 GB of memory), --command-records=N[,N...] picks the counts and
// --command-rounds=N the rounds of each (5 by default). --print-rounds
// prints every round's steps, the first command's included.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CommandFloorBench.h"
#include "RatioReport.h"

int main(int argc, char** argv) {
  bool allocator_defaults = false;
  std::vector<size_t> command_counts = {1000000};
  constexpr char kCounts[] = "--command-records=";
  constexpr char kRounds[] = "--command-rounds=";
  int rounds = 5;
  bool print_rounds = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--allocator=defaults") == 0) {
      allocator_defaults = true;
    } else if (std::strcmp(argv[i], "--large") == 0) {
      command_counts.insert(command_counts.end(), {10000000, 20000000, 50000000});
    } else if (std::strncmp(argv[i], kRounds, sizeof kRounds - 1) == 0) {
      rounds = std::atoi(argv[i] + sizeof kRounds - 1);
      if (rounds < 1) {
        std::fprintf(stderr, "%s: expected a number of rounds\n", kRounds);
        return 1;
      }
    } else if (std::strcmp(argv[i], "--print-rounds") == 0) {
      print_rounds = true;
    } else if (std::strncmp(argv[i], kCounts, sizeof kCounts - 1) == 0) {
      command_counts.clear();
      for (char* p = argv[i] + sizeof kCounts - 1; *p != '\0';) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(p, &end, 10);
        if (end == p || n == 0) {
          std::fprintf(stderr, "%s: expected record counts separated by commas\n", kCounts);
          return 1;
        }
        command_counts.push_back(static_cast<size_t>(n));
        p = *end == ',' ? end + 1 : end;
      }
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (!allocator_defaults) mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  bench::RegisterCommandFloor(command_counts, rounds, print_rounds);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
