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
#include "TempFolder.h"
#include "data/TClientDataSet.h"

namespace cdstool {

// An open dataset on a private copy of a file. The copy lives in a
// temporary folder, so a failed open's clean-up close can never touch the
// user's file; after the open the file name is cleared, so neither a close
// nor the destructor writes anything.
class OpenedDataset {
 public:
  // `path` in the system's encoding. Throws the core exception of a failed
  // read or open (e.g. "Cannot open file %s", the engine's error text).
  explicit OpenedDataset(const std::string& path);
  ~OpenedDataset();
  OpenedDataset(const OpenedDataset&) = delete;
  OpenedDataset& operator=(const OpenedDataset&) = delete;

  data::TClientDataSet& DataSet() { return *dataSet_; }
  // Size of the file as it was read.
  std::size_t FileSize() const { return fileSize_; }

 private:
  TempFolder folder_;
  std::unique_ptr<data::TClientDataSet> dataSet_;
  std::size_t fileSize_ = 0;
};

// A dataset named after the file it is for (the last part of `path`), so
// its own messages read "x.cds: Missing data provider or data packet".
std::unique_ptr<data::TClientDataSet> NewDataset(const std::string& path);

// A new empty open dataset with these columns, not bound to a file; named
// after `path`, where it is to be saved.
std::unique_ptr<data::TClientDataSet> CreateDataset(const std::vector<CsvColumn>& columns,
                                                    const std::string& path);

// Empties the change log and writes the dataset to `path` (system
// encoding), in the form the extension chooses.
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
