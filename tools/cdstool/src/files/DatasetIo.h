#pragma once
// The tool's dataset files: opening one without ever writing it back,
// changing one in place under its lock, and saving a dataset to a file.
// Everything goes through TClientDataSet; the tool never reads a packet's
// bytes itself.

#include <memory>
#include <string>
#include <vector>

#include "data/TClientDataSet.h"

namespace cdstool {

// An open dataset on a file that is only ever read: the data layer's
// read-only-file mode, in which no close, no failed open's clean-up and no
// destructor writes it, so no copy of the file is needed.
class OpenedDataset {
 public:
  // `path` as the system gave it. Throws the core exception of a failed
  // read or open (e.g. "Cannot open file %s", the engine's error text).
  // `forChange`: the file is read under a writer's lock, which lasts as
  // long as this object (see ChangedDataset).
  explicit OpenedDataset(const std::string& path, bool forChange = false);
  ~OpenedDataset();
  OpenedDataset(const OpenedDataset&) = delete;
  OpenedDataset& operator=(const OpenedDataset&) = delete;

  data::TClientDataSet& DataSet() { return *dataSet_; }
  // Size of the file as it was read.
  std::size_t FileSize() const { return dataSet_->LoadedPacketSize(); }

 private:
  std::unique_ptr<data::TClientDataSet> dataSet_;
};

// A dataset file changed in place: an exclusive lock across the whole
// read-modify-write, so that two writers never lose each other's change,
// and a refusal naming the file when the program has it open.
class ChangedDataset {
 public:
  explicit ChangedDataset(const std::string& path);
  data::TClientDataSet& DataSet() { return opened_.DataSet(); }
  // Writes the dataset back to its file, still under the lock.
  void Save();

 private:
  std::string path_;
  OpenedDataset opened_;
};

// Empties the change log and writes the dataset to `path` (as the system
// gave it), in the form the extension chooses.
void SaveDataset(data::TClientDataSet& dataSet, const std::string& path, bool mergeChanges);

}  // namespace cdstool
