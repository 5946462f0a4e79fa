// The engine's figures, each with its baseline registered beside it:
// load, serialize, the two orderings, the whole command cycle, the open
// alone, and the peak memory of a cycle.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Baselines.h"
#include "CommandFloorBench.h"
#include "SchemaData.h"
#include "block_pool.h"
#include "core/Files.h"

namespace bench {
namespace {

std::string FileFor(size_t n) { return ScratchFolder() + "/cycle" + std::to_string(n) + ".cds"; }

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed: %s\n", what, Api().last_error());
    std::abort();
  }
}

void SetRecords(benchmark::State& state, size_t n) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
  state.counters["packet_MB"] = static_cast<double>(Packet(n, false).size()) / 1e6;
}

void Load(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& packet = Packet(n, false);
  for (auto _ : state) {
    cds_data* data = nullptr;
    cds_status status;
    Check(Api().load(packet.data(), packet.size(), &data, &status) == CDS_CREATE_OK &&
              status == CDS_OK,
          "load");
    Api().release_data(data);
  }
  SetRecords(state, n);
}

void Load_memcpy(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& packet = Packet(n, false);
  for (auto _ : state) {
    uint8_t* copy = CopyToFresh(packet.data(), packet.size());
    benchmark::DoNotOptimize(copy);
    std::free(copy);
  }
  SetRecords(state, n);
}

void Save(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  cds_data* data = LoadOrDie(Packet(n, false));
  for (auto _ : state) {
    uint8_t* packet = nullptr;
    size_t size = 0;
    Check(Api().save(data, CDS_FORM_BINARY, &packet, &size) == CDS_OK, "save");
    Api().release_packet(packet);
  }
  Api().release_data(data);
  SetRecords(state, n);
}

void Save_memcpy(benchmark::State& state) { Load_memcpy(state); }

void OrderInt(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  cds_data* data = LoadOrDie(Packet(n, false));
  const size_t t1 = FieldIndex(data, "t1");
  for (auto _ : state) Check(Api().set_order(data, &t1, 1) == CDS_OK, "set_order");
  Api().release_data(data);
  SetRecords(state, n);
}

void OrderInt_radix(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& keys = Rows(n, false).t1;
  for (auto _ : state) {
    std::vector<uint32_t> order;
    RadixSortPairs(keys.data(), keys.size(), &order);
    benchmark::DoNotOptimize(order.data());
  }
  SetRecords(state, n);
}

void OrderString(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  cds_data* data = LoadOrDie(Packet(n, true));
  const size_t t1 = FieldIndex(data, "t1");
  for (auto _ : state) Check(Api().set_order(data, &t1, 1) == CDS_OK, "set_order");
  Api().release_data(data);
  SetRecords(state, n);
}

void OrderString_stable_sort(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& keys = Rows(n, true).t1_text;
  for (auto _ : state) {
    std::vector<uint32_t> order;
    StableSortStrings(keys, &order);
    benchmark::DoNotOptimize(order.data());
  }
  SetRecords(state, n);
}

void Cycle(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  cds_data* data = LoadOrDie(Packet(n, false));
  const size_t t1 = FieldIndex(data, "t1");
  for (auto _ : state) data = EngineCycle(data, FileFor(n), t1);
  Api().release_data(data);
  SetRecords(state, n);
}

// The same steps done directly: copies stand for serializing and loading,
// the radix sort of pairs for the ordering.
void Cycle_primitives(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& packet = Packet(n, false);
  const auto& keys = Rows(n, false).t1;
  const std::string path = FileFor(n);
  for (auto _ : state) {
    uint8_t* written = CopyToFresh(packet.data(), packet.size());
    WriteFileSynced(path, written, packet.size());
    std::free(written);
    uint8_t* held = CopyToFresh(packet.data(), packet.size());
    size_t size = 0;
    uint8_t* read = ReadWholeFile(path, &size);
    std::free(held);
    uint8_t* loaded = CopyToFresh(read, size);
    std::vector<uint32_t> order;
    RadixSortPairs(keys.data(), keys.size(), &order);
    benchmark::DoNotOptimize(order.data());
    std::free(read);
    std::free(loaded);
  }
  SetRecords(state, n);
}

// The machine's floor for the same work, in memory that is already faulted
// in: write + fsync + close of a new file holding the packet, a read of it,
// three copies of the packet (the two serializations and the load) and the
// radix sort of (t1, slot) pairs, as Command/N's least work.
void Cycle_floor(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& packet = Packet(n, false);
  const auto& keys = Rows(n, false).t1;
  const std::string path = FileFor(n) + ".floor";
  std::vector<uint8_t> target(packet.size());
  std::vector<uint32_t> order;
  PairSorter sorter;
  sorter.Sort(keys.data(), keys.size(), &order);  // its arrays, warm too
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());  // a new file, its pages free again
    state.ResumeTiming();
    WriteFileSynced(path, packet.data(), packet.size());
    benchmark::DoNotOptimize(ReadWholeFileInto(path, target.data(), target.size()));
    for (int copy = 0; copy < 3; ++copy) {
      std::memcpy(target.data(), packet.data(), packet.size());
      benchmark::ClobberMemory();
    }
    sorter.Sort(keys.data(), keys.size(), &order);
    benchmark::DoNotOptimize(order.data());
  }
  std::remove(path.c_str());
  SetRecords(state, n);
}

// The open alone: read the file, load, order on t1.
void Open(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& packet = Packet(n, false);
  const std::string path = FileFor(n);
  WriteFileSynced(path, packet.data(), packet.size());
  cds_data* probe = LoadOrDie(packet);
  const size_t t1 = FieldIndex(probe, "t1");
  Api().release_data(probe);
  // The read goes into memory kept from one open to the next, as the
  // dataset layer's does.
  std::vector<uint8_t> buffer(packet.size());
  for (auto _ : state) {
    const size_t size = ReadWholeFileInto(path, buffer.data(), buffer.size());
    cds_data* data = nullptr;
    cds_status status;
    Check(Api().load(buffer.data(), size, &data, &status) == CDS_CREATE_OK && status == CDS_OK,
          "load");
    Check(Api().set_order(data, &t1, 1) == CDS_OK, "set_order");
    state.PauseTiming();
    Api().release_data(data);
    state.ResumeTiming();
  }
  SetRecords(state, n);
}

// Reading the file into kept memory: the part of the open that is not the
// engine's.
void ReadFile(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& packet = Packet(n, false);
  const std::string path = FileFor(n);
  WriteFileSynced(path, packet.data(), packet.size());
  std::vector<uint8_t> buffer(packet.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadWholeFileInto(path, buffer.data(), buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
  }
  SetRecords(state, n);
}

// Resident memory at the highest point of two cycles, from before the data
// existed, as a multiple of the packet's size. The engine keeps freed
// blocks for reuse, and those left by the benchmarks before would count as
// the base, so they are let go first.
void CyclePeakMemory(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& packet = Packet(n, false);
  double ratio = 0;
  for (auto _ : state) {
    engine::PoolTrim();
    const size_t before = ResidentBytes();
    ResetPeakResident();
    cds_data* data = LoadOrDie(packet);
    const size_t t1 = FieldIndex(data, "t1");
    Check(Api().set_order(data, &t1, 1) == CDS_OK, "set_order");
    for (int cycle = 0; cycle < 2; ++cycle) data = EngineCycle(data, FileFor(n), t1);
    const size_t peak = PeakResidentBytes();
    Api().release_data(data);
    ratio = static_cast<double>(peak - before) / static_cast<double>(packet.size());
  }
  state.counters["peak_x_packet"] = ratio;
  SetRecords(state, n);
}

// Each figure is registered right beside its baseline, size by size, so the
// two run one after the other under the same conditions.
const bool kRegistered = [] {
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> figures[] = {
      {"Load", Load},
      {"Load_memcpy", Load_memcpy},
      {"Save", Save},
      {"Save_memcpy", Save_memcpy},
      {"OrderInt", OrderInt},
      {"OrderInt_radix", OrderInt_radix},
      {"OrderString", OrderString},
      {"OrderString_stable_sort", OrderString_stable_sort},
      {"Cycle", Cycle},
      {"Cycle_primitives", Cycle_primitives},
      {"Cycle_floor", Cycle_floor},
      {"Open", Open},
      {"ReadFile", ReadFile},
  };
  for (int64_t n : {10000, 100000, 1000000, 5000000}) {
    for (const auto& [name, fn] : figures) {
      auto* b = benchmark::RegisterBenchmark(name, fn)->Arg(n)->Unit(benchmark::kMillisecond);
      // The flush makes single runs of the cycle noisy: take several.
      if (std::string(name).rfind("Cycle", 0) == 0) b->MinTime(2.0);
      b->UseRealTime();
    }
  }
  benchmark::RegisterBenchmark("CyclePeakMemory", CyclePeakMemory)
      ->Arg(1000000)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

}  // namespace
}  // namespace bench
