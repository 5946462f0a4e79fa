// Times cdstool's CSV import and export against the SQLite shell doing the
// same job on the same file: a generated dataset of RECORDS records is
// exported once (untimed) to a CSV with a name:type header and to the same
// CSV with a plain header; then each command runs as a child process and
// its wall time and peak resident memory (the kernel's count for that child
// alone) are printed side by side with their ratios. Last, each of the
// tool's peaks above its base (the tool checking a one-record dataset) is
// given as a multiple of the dataset's packet (the size of its binary file).
//
//   cdsbench_csv [RECORDS]      cdstool beside this program, sqlite3 on PATH

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

using Run = bench::ChildRun;

// Runs `args` with standard output to `out` (or /dev/null) and exits on a
// failure of the child.
Run Measure(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  return bench::RunChildExpecting(args, 0, out);
}

struct Job {
  const char* name;
  Run ours;
};

void Row(const char* job, const Run& ours, const Run& peer) {
  std::printf("%-28s %7.2f s %6.2f s %6ld MB   %7.2f s %6.2f s %6ld MB   %5.2f %5.2f %6.1f\n", job,
              ours.seconds, ours.cpu, ours.peakKb / 1024, peer.seconds, peer.cpu,
              peer.peakKb / 1024, ours.seconds / peer.seconds, ours.cpu / peer.cpu,
              static_cast<double>(ours.peakKb) / peer.peakKb);
}

// The CSV with its header's ":type" parts taken away.
void WritePlainCopy(const std::string& typed, const std::string& plain) {
  std::ifstream in(typed, std::ios::binary);
  std::ofstream out(plain, std::ios::binary);
  std::string header;
  std::getline(in, header);
  std::string names;
  bool inType = false;
  for (const char c : header) {
    if (c == ':') inType = true;
    if (c == ',') inType = false;
    if (!inType) names += c;
  }
  out << names << "\n" << in.rdbuf();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string records = argc > 1 ? argv[1] : "3000000";
  const std::string tool =
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "cdstool").string();
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                                       ("cdsbench_csv." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto at = [&folder](const char* name) { return (folder / name).string(); };

  Measure({tool, "generate", at("gen.cds"), "--records", records});
  Measure({tool, "export", at("gen.cds"), "--out", at("typed.csv")});
  WritePlainCopy(at("typed.csv"), at("plain.csv"));
  std::printf("%s records, %ju bytes of CSV\n\n", records.c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(at("typed.csv"))));
  std::printf("%-28s %9s %8s %9s   %9s %8s %9s   %5s %5s %6s\n", "", "cdstool", "cpu", "peak",
              "sqlite3", "cpu", "peak", "wall", "cpu", "memory");

  const Run sqliteImport =
      Measure({"sqlite3", at("peer.db"), ".import --csv " + at("plain.csv") + " t"});
  const Run typedImport = Measure({tool, "import", at("typed.csv"), at("typed.cds")});
  const Run plainImport = Measure({tool, "import", at("plain.csv"), at("plain.cds")});
  Row("import, name:type header", typedImport, sqliteImport);
  Row("import, plain header", plainImport, sqliteImport);

  const Run sqliteExport =
      Measure({"sqlite3", "-csv", "-header", at("peer.db"), "SELECT * FROM t"}, at("peer.csv"));
  const Run ourExport = Measure({tool, "export", at("typed.cds"), "--out", at("out.csv")});
  const Run ourStdout = Measure({tool, "export", at("typed.cds")}, at("stdout.csv"));
  Row("export to a file", ourExport, sqliteExport);
  Row("export to standard output", ourStdout, sqliteExport);

  Measure({tool, "generate", at("one.cds"), "--records", "1"});
  const Run base = Measure({tool, "verify", at("one.cds")});
  const double packetKb = std::filesystem::file_size(at("typed.cds")) / 1024.0;
  std::printf("\ndataset packet %.0f MB, the tool's base %ld MB; peak above the base:\n",
              packetKb / 1024, base.peakKb / 1024);
  for (const Job& job :
       {Job{"import, name:type header", typedImport}, Job{"import, plain header", plainImport},
        Job{"export to a file", ourExport}, Job{"export to standard output", ourStdout}}) {
    std::printf("%-28s %6ld MB   %5.2f x the packet\n", job.name,
                (job.ours.peakKb - base.peakKb) / 1024, (job.ours.peakKb - base.peakKb) / packetKb);
  }
  std::printf(
      "\n(ratios: cdstool / sqlite3; below 1 is faster or smaller; cpu counts both of\n"
      " cdstool's threads)\n");
  std::filesystem::remove_all(folder);
  return 0;
}
