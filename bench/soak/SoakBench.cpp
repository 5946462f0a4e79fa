// Long use: a thousand commands in a row on a dataset of 10^5 records, with
// edits posted between them, as a user would work through a day. Each
// command is the program's own: close (which saves), set the index field
// names, open. Reported: resident memory at the start, after a tenth of the
// commands and at the end (and its highest point); the heap in use at the
// start and the end; the resident memory once the allocator has given back
// what it only keeps for reuse; the time per command. Checked on the way:
// every file a close leaves loads, with the records and the change-log
// count expected (the count grows by exactly the changes posted).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/Exceptions.h"
#include "data/TClientDataSet.h"
#include "data/TimedReopen.h"

namespace {

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages_total = 0, pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return static_cast<double>(pages_resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// Heap bytes in use (allocated and not freed), which tells a leak from
// memory the allocator keeps for reuse.
double HeapInUseMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

std::string RandomLetters(std::mt19937_64& rng, size_t min, size_t max) {
  std::string s(min + rng() % (max - min + 1), ' ');
  for (char& c : s) c = static_cast<char>('a' + rng() % 26);
  return s;
}

// One record of the benchmark schema, into the dataset's edit buffer.
void FillRecord(data::TDataSet& ds, std::mt19937_64& rng) {
  ds.Fields(0).SetAsLargeInt(static_cast<int32_t>(rng()));
  ds.Fields(1).SetAsString(core::String(RandomLetters(rng, 8, 24)));
  ds.Fields(2).SetAsFloat(static_cast<double>(rng() % 100000000) / 100.0);
  ds.Fields(3).SetAsLargeInt(static_cast<int64_t>(rng() % 1000));
  ds.Fields(4).SetAsFloat(730120.0 + static_cast<double>(rng() % (31 * 365 * 1440)) / 1440.0);
  if (rng() % 10 == 0) {
    ds.Fields(5).Clear();
  } else {
    ds.Fields(5).SetAsString(core::String(RandomLetters(rng, 0, 40)));
  }
  ds.Fields(6).SetAsBoolean(rng() & 1);
}

void MakeFile(const std::string& path, int records) {
  data::TClientDataSet maker(nullptr);
  maker.SetName("Maker");
  maker.FieldDefs().Add("t1", data::TFieldType::ftInteger);
  maker.FieldDefs().Add("name", data::TFieldType::ftString, 24);
  maker.FieldDefs().Add("amount", data::TFieldType::ftFloat);
  maker.FieldDefs().Add("qty", data::TFieldType::ftInteger);
  maker.FieldDefs().Add("created", data::TFieldType::ftDateTime);
  maker.FieldDefs().Add("note", data::TFieldType::ftString, 40);
  maker.FieldDefs().Add("flag", data::TFieldType::ftBoolean);
  maker.CreateDataSet();
  std::mt19937_64 rng(20261222);
  for (int i = 0; i < records; ++i) {
    maker.Append();
    FillRecord(maker, rng);
    maker.Post();
  }
  maker.MergeChangeLog();
  maker.SaveToFile(core::String(path));
  maker.Close();
}

// Loads the file a close just wrote, in a dataset of its own, and checks
// what it holds; the dataset's file name is cleared before its close so the
// check writes nothing.
bool FileHolds(const std::string& path, int records, int changes, std::string& why) {
  data::TClientDataSet check(nullptr);
  check.SetName("Check");
  check.SetFileName(core::String(path));
  check.Open();
  const int got_records = check.RecordCount();
  const int got_changes = check.ChangeCount();
  check.SetFileName(core::String());
  check.Close();
  if (got_records == records && got_changes == changes) return true;
  why = "the file holds " + std::to_string(got_records) + " records and " +
        std::to_string(got_changes) + " logged changes; expected " + std::to_string(records) +
        " and " + std::to_string(changes);
  return false;
}

// The edits posted after command `n`: a modification every time, an
// insertion and a deletion on alternate commands. Returns how many.
int PostEdits(data::TDataSet& ds, int n, std::mt19937_64& rng, int& records) {
  int posted = 0;
  ds.MoveBy(static_cast<int>(rng() % static_cast<uint64_t>(ds.RecordCount())));
  ds.Edit();
  ds.Fields(3).SetAsLargeInt(static_cast<int64_t>(rng() % 1000));
  ds.Post();
  ++posted;
  if (n % 2 == 0) {
    ds.Append();
    FillRecord(ds, rng);
    ds.Post();
    ++posted;
    ++records;
  } else {
    ds.First();
    ds.Delete();
    ++posted;
    --records;
  }
  return posted;
}

void BM_Soak(benchmark::State& state) {
  const int records_start = static_cast<int>(state.range(0));
  const int commands = static_cast<int>(state.range(1));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cds-soak-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "xxx.cds").string();
  for (auto _ : state) {
    state.PauseTiming();
    MakeFile(path, records_start);
    data::TClientDataSet ds(nullptr);
    ds.SetName("ClientDataSet1");
    ds.SetFileName(core::String(path));
    std::mt19937_64 rng(7);
    int records = records_start;
    int changes = 0;
    double rss_start = 0, rss_max = 0, rss_tenth = 0, heap_start = 0;
    std::string failure;
    state.ResumeTiming();
    try {
      for (int n = 0; n < commands && failure.empty(); ++n) {
        data::TimedReopen(ds, n % 2 == 0 ? core::String("t1") : core::String());
        if (ds.ChangeCount() != changes) {
          failure = "after command " + std::to_string(n) + " the change log holds " +
                    std::to_string(ds.ChangeCount()) + " changes, " + std::to_string(changes) +
                    " were posted";
          break;
        }
        // The file this command's close wrote (the first command's close
        // had nothing to save).
        if (n > 0 && !FileHolds(path, records, changes, failure)) {
          failure = "file after command " + std::to_string(n) + ": " + failure;
          break;
        }
        if (n == 0) {
          rss_start = ResidentMiB();
          heap_start = HeapInUseMiB();
        }
        if (n == commands / 10) rss_tenth = ResidentMiB();
        rss_max = std::max(rss_max, ResidentMiB());
        changes += PostEdits(ds, n, rng, records);
      }
      ds.Close();
      if (failure.empty()) FileHolds(path, records, changes, failure);
    } catch (const core::Exception& e) {
      failure = std::string(e.ClassName()) + ": " + e.Message().bytes();
    }
    const double rss_end = ResidentMiB();
    const double heap_end = HeapInUseMiB();
    // What of the end's resident memory the allocator only keeps for reuse.
    malloc_trim(0);
    const double rss_trimmed = ResidentMiB();
    state.counters["records"] = records_start;
    state.counters["commands"] = commands;
    state.counters["changes_logged"] = changes;
    state.counters["rss_start_MiB"] = rss_start;
    state.counters["rss_end_MiB"] = rss_end;
    state.counters["rss_max_MiB"] = std::max(rss_max, rss_end);
    state.counters["rss_at_tenth_MiB"] = rss_tenth;
    state.counters["heap_start_MiB"] = heap_start;
    state.counters["heap_end_MiB"] = heap_end;
    state.counters["rss_end_trimmed_MiB"] = rss_trimmed;
    state.counters["s_per_command"] = benchmark::Counter(
        static_cast<double>(commands), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The quick one shows the loop works; the full one is the soak.
BENCHMARK(BM_Soak)
    ->Args({1000, 20})
    ->Args({100000, 1000})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
