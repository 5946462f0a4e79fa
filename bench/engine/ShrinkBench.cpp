// What the engine's block pool keeps after the data shrinks: commands on
// 2*10^6 records, then the file holds 10 records and ten more commands run.
// Counters: the pool's mapped bytes and the process's resident memory above
// its start, while steady on the large data and after each small command.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Baselines.h"
#include "SchemaData.h"
#include "block_pool.h"

namespace bench {
namespace {

constexpr size_t kLarge = 2000000;
constexpr size_t kSmall = 10;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed: %s\n", what, Api().last_error());
    std::abort();
  }
}

// The dataset layer's close and open on packets in memory.
cds_data* Command(cds_data* data, size_t t1) {
  uint8_t* packet = nullptr;
  size_t size = 0;
  Check(Api().save(data, CDS_FORM_BINARY, &packet, &size) == CDS_OK, "save");
  Api().release_packet(packet);
  Check(Api().save(data, CDS_FORM_BINARY, &packet, &size) == CDS_OK, "save");
  Api().release_data(data);
  cds_data* opened = nullptr;
  cds_status status;
  Check(Api().load(packet, size, &opened, &status) == CDS_CREATE_OK && status == CDS_OK, "load");
  Api().release_packet(packet);
  Check(Api().set_order(opened, &t1, 1) == CDS_OK, "set_order");
  return opened;
}

void ShrinkGivesBack(benchmark::State& state) {
  std::vector<int32_t> keys;
  for (auto _ : state) {
    engine::PoolTrim();
    const size_t base = ResidentBytes();
    cds_data* data = BuildData(kLarge, &keys);
    const size_t t1 = FieldIndex(data, "t1");
    for (int i = 0; i < 3; ++i) data = Command(data, t1);
    state.counters["steady_pool_MB"] = static_cast<double>(engine::PoolMappedBytes()) / 1e6;
    state.counters["steady_rss_MB"] = static_cast<double>(ResidentBytes() - base) / 1e6;
    Api().release_data(data);
    data = BuildData(kSmall, &keys);
    for (int i = 1; i <= 10; ++i) {
      data = Command(data, t1);
      if (i <= 3 || i == 10) {
        const std::string at = "after_" + std::to_string(i);
        state.counters[at + "_pool_MB"] = static_cast<double>(engine::PoolMappedBytes()) / 1e6;
        state.counters[at + "_rss_MB"] =
            static_cast<double>(ResidentBytes() - std::min(base, ResidentBytes())) / 1e6;
      }
    }
    Api().release_data(data);
  }
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("ShrinkGivesBack", ShrinkGivesBack)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace bench
