#pragma once
// The command cycle at a record count, each round of it followed by the
// least work any implementation of the command must do on the same bytes.

#include <cstddef>
#include <string>
#include <vector>

#include "cdsengine.h"

namespace bench {

// The seconds of one command's steps.
struct CycleTimes {
  double writeBack = 0;  // the close
  double replace = 0;    // of which the file's replace
  double release = 0;    // and the release of the data
  double open = 0;
};

// One command as the program runs it on an open dataset: the close writes
// the file through the crash-safe replace the dataset layer uses, its bytes
// handed over as the engine makes them, and the held packet is made beside; the open reads the file
// into that packet's memory, loads it and orders on field `t1`. Returns the new data; `data` is
// released. `times` (may be null) gets the steps' seconds.
cds_data* EngineCycle(cds_data* data, const std::string& path, size_t t1,
                      CycleTimes* times = nullptr);

// The same command with its steps one after the other on one thread: the
// file's packet made whole, then written, then the held packet made.
cds_data* SerialEngineCycle(cds_data* data, const std::string& path, size_t t1,
                            CycleTimes* times = nullptr);

// Registers "Command/N" for each count, `rounds` rounds each; with
// `printRounds` each round's steps go to the standard error as it ends.
void RegisterCommandFloor(const std::vector<size_t>& counts, int rounds, bool printRounds);

}  // namespace bench
