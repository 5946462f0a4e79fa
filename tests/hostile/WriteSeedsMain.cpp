// Writes the seed packets as files, to start the fuzzers' corpora:
//   hostile_write_seeds <binary folder> <xml folder>

#include <cstdio>
#include <fstream>
#include <string>

#include "Seeds.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <binary folder> <xml folder>\n", argv[0]);
    return 2;
  }
  for (const hostile::Seed& seed : hostile::Seeds()) {
    const std::string folder = seed.form == CDS_FORM_BINARY ? argv[1] : argv[2];
    const std::string path = folder + "/seed_" + seed.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()),
              static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
