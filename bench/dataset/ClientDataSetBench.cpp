// The close-and-open cycle of a TClientDataSet, as a timed command runs it:
// close (serialize, replace the file, serialize again into the held
// packet), set IndexFieldNames, open (read the file, load it, build the
// fields, order on t1 when asked). The data follows the benchmark schema,
// generated from a fixed seed and written once per record count.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "data/EngineLibrary.h"
#include "data/TClientDataSet.h"
#include "data/TField.h"
#include "data/TimedReopen.h"

namespace {

constexpr std::uint32_t kSeed = 20260101;
// Day numbers (0001-01-01 = 1) of 2000-01-01 and 2031-01-01.
constexpr double kFirstDay = 730120;
constexpr double kEndDay = 741443;

std::string Letters(std::mt19937& random, int min, int max, const char* alphabet, int size) {
  std::uniform_int_distribution<int> length(min, max);
  std::uniform_int_distribution<int> pick(0, size - 1);
  std::string text(static_cast<std::size_t>(length(random)), ' ');
  for (char& c : text) c = alphabet[pick(random)];
  return text;
}

// Writes the schema's records to `path` through a dataset of its own.
void WriteSchemaFile(const std::string& path, int count) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const char kAscii[] =
      " !#$%&()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_abcdefghijklmnopqrstuvwxyz{|}~";
  data::TClientDataSet maker(nullptr);
  auto& defs = maker.FieldDefs();
  defs.Add("t1", data::TFieldType::ftInteger);
  defs.Add("name", data::TFieldType::ftString, 24);
  defs.Add("amount", data::TFieldType::ftFloat);
  defs.Add("qty", data::TFieldType::ftInteger);
  defs.Add("created", data::TFieldType::ftDateTime);
  defs.Add("note", data::TFieldType::ftString, 40);
  defs.Add("flag", data::TFieldType::ftBoolean);
  maker.CreateDataSet();
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<std::int64_t> t1(INT32_MIN, INT32_MAX);
  std::uniform_real_distribution<double> amount(0, 1e6);
  std::uniform_int_distribution<int> qty(0, 999);
  std::uniform_real_distribution<double> created(kFirstDay, kEndDay);
  std::uniform_int_distribution<int> tenth(0, 9);
  std::uniform_int_distribution<int> coin(0, 1);
  for (int i = 0; i < count; ++i) {
    maker.Append();
    maker.Fields(0).SetAsLargeInt(t1(random));
    maker.Fields(1).SetText(Letters(random, 8, 24, kLetters, 52));
    maker.Fields(2).SetAsFloat(amount(random));
    maker.Fields(3).SetAsLargeInt(qty(random));
    maker.Fields(4).SetAsFloat(created(random));
    const std::string note = Letters(random, 0, 40, kAscii, sizeof kAscii - 1);
    if (tenth(random) != 0) maker.Fields(5).SetText(note);
    maker.Fields(6).SetAsBoolean(coin(random) != 0);
    maker.Post();
  }
  maker.MergeChangeLog();
  maker.SaveToFile(path);
}

class BenchFolder {
 public:
  BenchFolder() {
    const char* base = getenv("TMPDIR");
    path_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/cds-bench-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) std::abort();
    path_ += "/";
  }
  ~BenchFolder() {
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(path_.c_str());
  }
  // The schema file for `count` records, made at the first request.
  const std::string& SchemaFile(int count) {
    auto it = made_.find(count);
    if (it != made_.end()) return it->second;
    const std::string path = path_ + "schema-" + std::to_string(count) + ".cds";
    WriteSchemaFile(path, count);
    files_.push_back(path);
    return made_.emplace(count, path).first->second;
  }
  std::string Scratch(const std::string& name) {
    files_.push_back(path_ + name);
    return path_ + name;
  }

 private:
  std::string path_;
  std::map<int, std::string> made_;
  std::vector<std::string> files_;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

// One command: close the open dataset, set the index field names, open.
void CloseAndOpen(benchmark::State& state, const char* indexFieldNames) {
  const int count = static_cast<int>(state.range(0));
  const std::string work = Folder().Scratch("xxx-" + std::to_string(count) + ".cds");
  {
    // Each run starts from the same file.
    data::TClientDataSet copier(nullptr);
    copier.SetFileName(Folder().SchemaFile(count));
    copier.Open();
    copier.SaveToFile(work);
    copier.SetFileName("");
    copier.Close();
  }
  data::TClientDataSet dataSet(nullptr);
  dataSet.SetName("ClientDataSet1");
  dataSet.IndexDefs().Add("ClientDataSet1Index1", "t1");
  dataSet.SetFileName(work);
  dataSet.SetIndexFieldNames(indexFieldNames);
  dataSet.Open();
  for (auto _ : state) data::TimedReopen(dataSet, core::String(indexFieldNames));
  if (dataSet.RecordCount() != count) state.SkipWithError("record count changed");
  state.SetItemsProcessed(state.iterations() * count);
  dataSet.Close();
}

void CycleWithoutIndex(benchmark::State& state) { CloseAndOpen(state, ""); }
void CycleWithIndex(benchmark::State& state) { CloseAndOpen(state, "t1"); }

// Cases run in this order; note that a case that follows the 10^6 one finds
// the allocator's thresholds raised by it, and so pays less for fresh memory
// than the same case run alone.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(CycleWithoutIndex)->Apply(Sizes);
BENCHMARK(CycleWithIndex)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  // The engine library is looked for beside this program, as the program
  // itself does.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  data::UnloadEngineLibrary();
  return 0;
}
