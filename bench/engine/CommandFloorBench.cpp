// Each round is one command as the program runs it on an open dataset (the
// close: serialize, replace the file durably, serialize again into the held
// packet; the open: read the file into the held packet's memory, load, order
// on t1) and then, on the same bytes and the same disk, the primitives that
// no implementation can avoid: write + fsync + close of a file, a read of
// it, three copies of the packet (the close's two serializations and the
// load) and a radix sort of (t1, slot) pairs. The primitives run in memory
// faulted in once, as a steady command's blocks are, and interleaved with
// the cycle, so that a machine that is busier for a while slows both.
//
// Counters: medians over the rounds, the write-back's median over its
// minimum, and the cycle's peak resident memory over what the data needs
// (its columns, measured after the first open, and one packet).
#include "CommandFloorBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "Baselines.h"
#include "ParallelBaselines.h"
#include "SchemaData.h"
#include "block_pool.h"
#include "core/Files.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed: %s\n", what, Api().last_error());
    std::abort();
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Round : CycleTimes {
  CycleTimes serial;  // the same command with its steps one after the other
  double write = 0;   // write + fsync + close
  double read = 0;
  double copy[3] = {};
  double sort = 0;
  // The CPU primitives on the k cores the process may use.
  double readK = 0;
  double copyK = 0;
  double sortK = 0;
  double Cycle() const { return writeBack + open; }
  double SerialCycle() const { return serial.writeBack + serial.open; }
  double LeastWork() const { return write + read + copy[0] + copy[1] + copy[2] + sort; }
  double WriteBackFloor() const { return write + copy[0] + copy[1]; }
  // With k cores the close's two copies can run beside the write; the open
  // reads only after the rename, and its read, copy and sort can be spread.
  double FloorOnCores() const { return std::max(write, 2 * copyK) + readK + copyK + sortK; }
};

cds_data* Load(const uint8_t* bytes, size_t size, size_t t1) {
  cds_data* data = nullptr;
  cds_status status;
  Check(Api().load(bytes, size, &data, &status) == CDS_CREATE_OK && status == CDS_OK, "load");
  Check(Api().set_order(data, &t1, 1) == CDS_OK, "set_order");
  return data;
}

// The primitives, on the packet's bytes in `source`.
void LeastWork(const std::vector<uint8_t>& source, std::vector<uint8_t>& target,
               const std::vector<int32_t>& keys, PairSorter& sorter,
               ParallelPairSorter& parallelSorter, std::vector<uint32_t>& order,
               const std::string& path, Round& round) {
  // A new file, as the replace writes one. The old one goes just before,
  // outside the timing, so that the write finds its pages free, as the
  // replace finds the pages of the file it replaces.
  std::remove(path.c_str());
  Clock::time_point start = Clock::now();
  WriteFileSynced(path, source.data(), source.size());
  round.write = SecondsSince(start);
  start = Clock::now();
  benchmark::DoNotOptimize(ReadWholeFileInto(path, target.data(), target.size()));
  round.read = SecondsSince(start);
  for (double& copy : round.copy) {
    start = Clock::now();
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::ClobberMemory();
    copy = SecondsSince(start);
  }
  start = Clock::now();
  sorter.Sort(keys.data(), keys.size(), &order);
  benchmark::DoNotOptimize(order.data());
  round.sort = SecondsSince(start);

  const unsigned k = std::min(AffinityCores(), 8u);  // as many as the engine uses
  start = Clock::now();
  benchmark::DoNotOptimize(ParallelReadInto(path, target.data(), target.size(), k));
  round.readK = SecondsSince(start);
  start = Clock::now();
  ParallelCopy(target.data(), source.data(), source.size(), k);
  benchmark::ClobberMemory();
  round.copyK = SecondsSince(start);
  start = Clock::now();
  parallelSorter.Sort(keys.data(), keys.size(), &order, k);
  benchmark::DoNotOptimize(order.data());
  round.sortK = SecondsSince(start);
}

bool printRounds = false;

void PrintRound(const char* which, const Round& r) {
  std::fprintf(stderr,
               "%s: cycle %.0f ms (close %.0f, open %.0f); serial cycle %.0f ms (close %.0f, "
               "open %.0f); write+fsync %.0f ms\n",
               which, r.Cycle() * 1e3, r.writeBack * 1e3, r.open * 1e3, r.SerialCycle() * 1e3,
               r.serial.writeBack * 1e3, r.serial.open * 1e3, r.write * 1e3);
}

void CommandFloor(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const std::string path = ScratchFolder() + "/command" + std::to_string(n) + ".cds";
  const std::string floorPath = ScratchFolder() + "/floor" + std::to_string(n) + ".bin";

  // The file the first command finds, made without keeping the rows.
  std::vector<int32_t> keys;
  size_t packetSize = 0;
  size_t t1 = 0;
  {
    cds_data* built = BuildData(n, &keys);
    t1 = FieldIndex(built, "t1");
    uint8_t* packet = nullptr;
    Check(Api().save(built, CDS_FORM_BINARY, &packet, &packetSize) == CDS_OK, "save");
    WriteFileSynced(path, packet, packetSize);
    Api().release_packet(packet);
    Api().release_data(built);
  }
  engine::PoolTrim();  // what the data needs is measured from here

  std::vector<uint8_t> source(packetSize), target(packetSize);
  ReadWholeFileInto(path, source.data(), source.size());
  std::memset(target.data(), 0, target.size());
  PairSorter sorter;
  ParallelPairSorter parallelSorter;
  std::vector<uint32_t> order;
  sorter.Sort(keys.data(), keys.size(), &order);
  parallelSorter.Sort(keys.data(), keys.size(), &order, std::min(AffinityCores(), 8u));
  const size_t base = ResidentBytes();

  // The first open reads into memory of its own, as the dataset layer's does.
  cds_data* data = nullptr;
  {
    std::vector<uint8_t> first(packetSize);
    ReadWholeFileInto(path, first.data(), first.size());
    data = Load(first.data(), first.size(), t1);
  }
  const size_t columns = ResidentBytes() - base;
  Round warmUp;  // the first close maps the blocks that later ones reuse
  data = EngineCycle(data, path, t1, &warmUp);
  data = SerialEngineCycle(data, path, t1, &warmUp.serial);
  if (printRounds) PrintRound("first", warmUp);

  std::vector<Round> rounds;
  size_t peak = 0;
  for (auto _ : state) {
    Round round;
    ResetPeakResident();
    data = EngineCycle(data, path, t1, &round);
    peak = std::max(peak, PeakResidentBytes() - base);
    data = SerialEngineCycle(data, path, t1, &round.serial);
    LeastWork(source, target, keys, sorter, parallelSorter, order, floorPath, round);
    if (printRounds) PrintRound("round", round);
    state.SetIterationTime(round.Cycle());
    rounds.push_back(round);
  }
  Api().release_data(data);
  engine::PoolTrim();

  std::vector<double> cycle, least, writeBack, writeBackFloor, open, write, read, copy, sort;
  std::vector<double> replace, release, serial, floorK;
  for (const Round& r : rounds) {
    serial.push_back(r.SerialCycle());
    floorK.push_back(r.FloorOnCores());
    replace.push_back(r.replace);
    release.push_back(r.release);
    open.push_back(r.open);
    write.push_back(r.write);
    read.push_back(r.read);
    copy.push_back(r.copy[0] + r.copy[1] + r.copy[2]);
    sort.push_back(r.sort);
    cycle.push_back(r.Cycle());
    least.push_back(r.LeastWork());
    writeBack.push_back(r.writeBack);
    writeBackFloor.push_back(r.WriteBackFloor());
  }
  const double minWriteBack = *std::min_element(writeBack.begin(), writeBack.end());
  auto& c = state.counters;
  c["cycle_ms"] = Median(cycle) * 1e3;
  c["least_ms"] = Median(least) * 1e3;
  c["cycle_x_least"] = Median(cycle) / Median(least);
  c["cores"] = std::min(AffinityCores(), 8u);
  c["floor_k_ms"] = Median(floorK) * 1e3;
  c["cycle_x_floor_k"] = Median(cycle) / Median(floorK);
  c["serial_ms"] = Median(serial) * 1e3;
  c["cycle_x_serial"] = Median(cycle) / Median(serial);
  c["first_x_median"] = warmUp.Cycle() / Median(cycle);
  c["wb_ms"] = Median(writeBack) * 1e3;
  c["replace_ms"] = Median(replace) * 1e3;
  c["release_ms"] = Median(release) * 1e3;
  c["open_ms"] = Median(open) * 1e3;
  c["write_ms"] = Median(write) * 1e3;
  c["read_ms"] = Median(read) * 1e3;
  c["copies_ms"] = Median(copy) * 1e3;
  c["sort_ms"] = Median(sort) * 1e3;
  c["wb_x_floor"] = Median(writeBack) / Median(writeBackFloor);
  c["wb_med_x_min"] = Median(writeBack) / minWriteBack;
  c["ns_per_record"] = Median(cycle) / static_cast<double>(n) * 1e9;
  c["packet_MB"] = static_cast<double>(packetSize) / 1e6;
  c["columns_MB"] = static_cast<double>(columns) / 1e6;
  c["peak_MB"] = static_cast<double>(peak) / 1e6;
  c["peak_x_need"] = static_cast<double>(peak) / static_cast<double>(columns + packetSize);
  std::remove(floorPath.c_str());
  std::remove(path.c_str());
}

}  // namespace

namespace {

struct Destination {
  core::ReplacingFile* file;
};

// Nothing may unwind through the engine: a failed write is reported as one.
int WritePiece(void* context, const void* bytes, size_t size) {
  try {
    static_cast<Destination*>(context)->file->Write(static_cast<const uint8_t*>(bytes), size);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write: %s\n", error.what());
    return 1;
  }
}

// The open, as the dataset layer runs it: the file read into the held
// packet's memory, loaded, ordered on t1.
cds_data* OpenInto(uint8_t* held, size_t held_size, const std::string& path, size_t t1,
                   CycleTimes& round) {
  const Clock::time_point opening = Clock::now();
  const size_t size = ReadWholeFileInto(path, held, held_size);
  cds_data* opened = nullptr;
  cds_status status;
  Check(Api().load(held, size, &opened, &status) == CDS_CREATE_OK && status == CDS_OK, "load");
  Api().release_packet(held);  // loaded: the sort's scratch takes its memory
  Check(Api().set_order(opened, &t1, 1) == CDS_OK, "set_order");
  round.open = SecondsSince(opening);
  return opened;
}

}  // namespace

cds_data* EngineCycle(cds_data* data, const std::string& path, size_t t1, CycleTimes* times) {
  CycleTimes unused;
  CycleTimes& round = times != nullptr ? *times : unused;
  const Clock::time_point closing = Clock::now();
  uint8_t* held = nullptr;
  size_t held_size = 0;
  {
    core::ReplacingFile file(core::FromSystemPath(path));
    Destination to{&file};
    Check(Api().save_streamed(data, CDS_FORM_BINARY, WritePiece, &to, &held, &held_size) == CDS_OK,
          "save_streamed");
    file.Commit();
  }
  round.replace = SecondsSince(closing);
  const Clock::time_point releasing = Clock::now();
  Api().release_data(data);
  round.release = SecondsSince(releasing);
  round.writeBack = SecondsSince(closing);
  return OpenInto(held, held_size, path, t1, round);
}

cds_data* SerialEngineCycle(cds_data* data, const std::string& path, size_t t1, CycleTimes* times) {
  CycleTimes unused;
  CycleTimes& round = times != nullptr ? *times : unused;
  const Clock::time_point closing = Clock::now();
  uint8_t* written = nullptr;
  size_t written_size = 0;
  Check(Api().save(data, CDS_FORM_BINARY, &written, &written_size) == CDS_OK, "save");
  const Clock::time_point replacing = Clock::now();
  core::ReplaceFile(core::FromSystemPath(path), written, written_size);
  round.replace = SecondsSince(replacing);
  Api().release_packet(written);  // written out: the held packet takes its memory
  uint8_t* held = nullptr;
  size_t held_size = 0;
  Check(Api().save(data, CDS_FORM_BINARY, &held, &held_size) == CDS_OK, "save");
  const Clock::time_point releasing = Clock::now();
  Api().release_data(data);
  round.release = SecondsSince(releasing);
  round.writeBack = SecondsSince(closing);
  return OpenInto(held, held_size, path, t1, round);
}

void RegisterCommandFloor(const std::vector<size_t>& counts, int rounds, bool print) {
  printRounds = print;
  for (size_t n : counts) {
    benchmark::RegisterBenchmark("Command", CommandFloor)
        ->Arg(static_cast<int64_t>(n))
        ->Iterations(rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace bench
