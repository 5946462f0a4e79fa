// The peak memory of cdstool's info and verify, which read a dataset file in
// pieces, beside convert, which loads it whole, at several sizes: each
// command runs as its own process, and the kernel's count of its peak
// resident memory is printed with the file's size. info and verify should
// stay at the tool's base (the same command on a one-record file) whatever
// the size. Then the refusals of what is no packet: a 2 GiB sparse file of
// zeros, one with 4 KiB of random bytes first, a file that tells size 0 but
// reads on (a link to the process's page map) and a device; each of info,
// verify, export and convert must refuse it from its first bytes, within
// a few MB.
//
//   cdsbench_tool_memory [RECORDS...]   (1000000 5000000 by default)

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ChildRun.h"

namespace {

// Runs `args` with its output to /dev/null; its peak in KB. Exits on a
// failure of the child, or on its success when `mustFail`.
long PeakKb(const std::vector<std::string>& args, bool mustFail = false) {
  const bench::ChildRun run = bench::RunChild(args, "/dev/null", mustFail);
  if ((run.exitCode != 0) != mustFail || run.exitCode < 0) {
    std::fprintf(stderr, "%s %s %s\n", args[0].c_str(), args[1].c_str(),
                 mustFail ? "did not refuse" : "failed");
    std::exit(1);
  }
  return run.peakKb;
}

std::string ToolBesideMe(const char* self) {
  return (std::filesystem::canonical(self).parent_path() / "cdstool").string();
}

// The refusals of files that are no packet, one row each.
void NonPackets(const std::string& tool, const std::string& folder) {
  const std::string zeros = folder + "/zeros.cds";
  const std::string random = folder + "/random.cds";
  const std::string pagemap = folder + "/pagemap.cds";
  std::filesystem::remove(zeros);
  std::filesystem::remove(random);
  std::filesystem::remove(pagemap);
  if (FILE* empty = std::fopen(zeros.c_str(), "wb")) std::fclose(empty);
  std::vector<char> bytes(4096);
  unsigned seed = 1;
  for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  FILE* out = std::fopen(random.c_str(), "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return;
  std::fclose(out);
  std::filesystem::resize_file(zeros, std::uintmax_t{2} << 30);
  std::filesystem::resize_file(random, std::uintmax_t{2} << 30);
  std::filesystem::create_symlink("/proc/self/pagemap", pagemap);
  std::printf("\n%-26s %10s %10s %10s %10s\n", "refused (peak)", "info MB", "verify MB",
              "export MB", "convert MB");
  const std::pair<const char*, std::string> cases[] = {{"2 GiB sparse zeros", zeros},
                                                       {"4 KiB random, then zeros", random},
                                                       {"link to /proc/self/pagemap", pagemap},
                                                       {"/dev/zero", "/dev/zero"}};
  for (const auto& [label, file] : cases) {
    const long info = PeakKb({tool, "info", file}, true);
    const long verify = PeakKb({tool, "verify", file}, true);
    const long exported = PeakKb({tool, "export", file, "--out", "/dev/null"}, true);
    const long convert = PeakKb({tool, "convert", file, folder + "/copy.cds", "--force"}, true);
    std::printf("%-26s %10.1f %10.1f %10.1f %10.1f\n", label, info / 1024.0, verify / 1024.0,
                exported / 1024.0, convert / 1024.0);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
  if (counts.empty()) counts = {1'000'000, 5'000'000};
  counts.insert(counts.begin(), 1);  // the base
  const std::string tool = ToolBesideMe(argv[0]);
  char folderTemplate[] = "/tmp/cdsbench-tool-XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) return 1;
  const std::string folder = folderTemplate;
  std::printf("%10s %10s %10s %10s %10s\n", "records", "file MB", "info MB", "verify MB",
              "convert MB");
  for (const long count : counts) {
    const std::string file = folder + "/d.cds";
    PeakKb({tool, "generate", file, "--records", std::to_string(count), "--force"});
    const double fileMb = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
    const long info = PeakKb({tool, "info", file});
    const long verify = PeakKb({tool, "verify", file});
    const long convert = PeakKb({tool, "convert", file, folder + "/copy.cds", "--force"});
    std::printf("%10ld %10.1f %10.1f %10.1f %10.1f\n", count, fileMb, info / 1024.0,
                verify / 1024.0, convert / 1024.0);
    std::fflush(stdout);
  }
  NonPackets(tool, folder);
  std::filesystem::remove_all(folder);
  return 0;
}
