// Times cdstool diff against SQLite doing the same on the same data: a
// generated dataset A of RECORDS records and B, the same records edited
// through the data layer as the program edits them (one record in a
// thousand modified, one in a thousand deleted, one in a thousand
// appended), are exported once (untimed) into one SQLite database, a table
// each. Then, interleaved in every round so that a machine busier for a
// while slows both sides: diff by key against SQLite's join on the key
// (changed rows, and the rows each table lacks), and diff by position
// against SQLite's EXCEPT both ways. Each runs as its own process writing
// to /dev/null; the medians of wall time and peak memory are printed with
// their ratios.
//
//   cdsbench_diff [RECORDS] [ROUNDS]      cdstool beside this program, sqlite3 on PATH

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "data/TClientDataSet.h"
#include "data/TField.h"

namespace {

using Run = bench::ChildRun;

// Runs `args` with standard output to /dev/null; exits when the child ends
// with another code than `expected`.
Run Measure(const std::vector<std::string>& args, int expected = 0) {
  return bench::RunChildExpecting(args, expected);
}

// Edits `path` as the program does: through the dataset, posted one by one.
void EditAsTheProgram(const std::string& path, long records) {
  data::TClientDataSet dataSet(nullptr);
  dataSet.SetFileName(path.c_str());
  dataSet.Open();
  const long step = 1000;
  for (long at = 0; at + 500 < dataSet.RecordCount(); at += step) {
    dataSet.First();
    dataSet.MoveBy(static_cast<int>(at));
    dataSet.Edit();
    data::TField& amount = *dataSet.FindField("amount");
    amount.SetAsFloat(amount.AsFloat() + 1);
    dataSet.Post();
    dataSet.MoveBy(500);
    dataSet.Delete();
  }
  for (long added = 0; added < records / step; ++added) {
    dataSet.Append();
    dataSet.FindField("t1")->SetAsLargeInt(added);  // few of these are in A
    dataSet.FindField("name")->SetAsString("appended");
    dataSet.Post();
  }
  dataSet.Close();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Series {
  const char* name;
  std::vector<double> seconds;
  std::vector<double> peakMb;
  void Add(const Run& run) {
    seconds.push_back(run.seconds);
    peakMb.push_back(run.peakKb / 1024.0);
  }
};

void Row(const Series& ours, const Series& peer) {
  const double s = Median(ours.seconds);
  const double p = Median(peer.seconds);
  std::printf("%-24s %8.2f s %7.0f MB   %-22s %8.2f s %7.0f MB   %5.2f\n", ours.name, s,
              Median(ours.peakMb), peer.name, p, Median(peer.peakMb), s / p);
}

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string tool =
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "cdstool").string();
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                                       ("cdsbench_diff." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto at = [&folder](const char* name) { return (folder / name).string(); };

  Measure({tool, "generate", at("a.cds"), "--records", std::to_string(records)});
  Measure({tool, "convert", at("a.cds"), at("b.cds")});
  EditAsTheProgram(at("b.cds"), records);
  Measure({tool, "export", at("a.cds"), "--sqlite", at("ab.db"), "--table", "a"});
  Measure({tool, "export", at("b.cds"), "--sqlite", at("ab.db"), "--table", "b"});
  const std::string db = at("ab.db");
  const std::string changed =
      "a.name IS NOT b.name OR a.amount IS NOT b.amount OR a.qty IS NOT b.qty OR "
      "a.created IS NOT b.created OR a.note IS NOT b.note OR a.flag IS NOT b.flag";
  const std::string join = "SELECT * FROM a JOIN b USING (t1) WHERE " + changed +
                           "; SELECT a.* FROM a LEFT JOIN b USING (t1) WHERE b.t1 IS NULL"
                           "; SELECT b.* FROM b LEFT JOIN a USING (t1) WHERE a.t1 IS NULL;";
  const std::string except =
      "SELECT * FROM a EXCEPT SELECT * FROM b; SELECT * FROM b EXCEPT SELECT * FROM a;";

  Series byKey{"diff --key t1", {}, {}};
  Series joined{"SQLite join on t1", {}, {}};
  Series byPosition{"diff (by position)", {}, {}};
  Series excepted{"SQLite EXCEPT both ways", {}, {}};
  for (int round = 0; round < rounds; ++round) {
    byKey.Add(Measure({tool, "diff", at("a.cds"), at("b.cds"), "--key", "t1"}, 1));
    joined.Add(Measure({"sqlite3", "-batch", db, join}));
    byPosition.Add(Measure({tool, "diff", at("a.cds"), at("b.cds")}, 1));
    excepted.Add(Measure({"sqlite3", "-batch", db, except}));
  }
  std::printf("%ld records, %d rounds (medians; ratio: cdstool / SQLite, below 1 is faster)\n",
              records, rounds);
  Row(byKey, joined);
  Row(byPosition, excepted);
  std::filesystem::remove_all(folder);
  return 0;
}
