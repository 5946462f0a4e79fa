#pragma once
// The tool's use of the data layer: opening a dataset file without ever
// writing it back, making a dataset from columns, and moving values between
// fields and CellValues. Everything goes through TClientDataSet and its
// fields; the tool never reads a packet's bytes itself.

#include <memory>
#include <string>
#include <vector>

#include "CellValue.h"
#include "Schema.h"
#include "core/FileLock.h"
#include "data/TClientDataSet.h"

namespace cdstool {

// An open dataset on a file that is only ever read: the data layer's
// read-only-file mode, in which no close, no failed open's clean-up and no
// destructor writes it, so no copy of the file is needed.
class OpenedDataset {
 public:
  // `path` as the system gave it. Throws the core exception of a failed
  // read or open (e.g. "Cannot open file %s", the engine's error text).
  explicit OpenedDataset(const std::string& path);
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
  core::ExclusiveFileLock lock_;
  OpenedDataset opened_;
};

// A dataset named after the file it is for (the last part of `path`), so
// its own messages read "x.cds: Missing data provider or data packet".
std::unique_ptr<data::TClientDataSet> NewDataset(const std::string& path);

// A new empty open dataset with these columns, not bound to a file; named
// after `path`, where it is to be saved. A column's text form is kept as
// the field property "csvtext", which DatasetColumns reads back.
std::unique_ptr<data::TClientDataSet> CreateDataset(const std::vector<CsvColumn>& columns,
                                                    const std::string& path);

// Empties the change log and writes the dataset to `path` (as the system
// gave it), in the form the extension chooses.
void SaveDataset(data::TClientDataSet& dataSet, const std::string& path, bool mergeChanges);

// The columns of an open dataset's fields.
std::vector<CsvColumn> DatasetColumns(const data::TClientDataSet& dataSet);

// The current record's value of `field`, and storing one into the record
// being edited or inserted, in the form the engine holds (CellValue's).
void ReadField(const data::TField& field, CellValue& out);
void WriteField(data::TField& field, const CellValue& value);

// Appends and posts one record with `values` (one per field, in order).
void AppendRecord(data::TClientDataSet& dataSet, const std::vector<CellValue>& values);

// A code page 950 text (a message, a name) as UTF-8 for the terminal.
std::string Utf8(const core::String& text);

}  // namespace cdstool
