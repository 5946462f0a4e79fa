#include "files/DatasetIo.h"

#include "core/Exceptions.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "csv/DatasetCells.h"

namespace cdstool {

namespace {

// Paths pass to the data layer as the system's bytes, never re-encoded.
core::String DatasetPath(const std::string& systemPath) { return core::String(systemPath); }

}  // namespace

OpenedDataset::OpenedDataset(const std::string& path) : dataSet_(NewDataset(path)) {
  // The dataset takes a missing file for no data; a tool asked to read a
  // file says that it cannot.
  if (!core::IsRegularFile(DatasetPath(path))) {
    throw core::EFOpenError(core::Format(core::messages::kCannotOpenFile,
                                         core::PathForMessage(DatasetPath(path)).c_str()));
  }
  dataSet_->SetReadOnlyFile(true);
  dataSet_->SetFileName(DatasetPath(path));
  dataSet_->Open();
}

OpenedDataset::~OpenedDataset() = default;

ChangedDataset::ChangedDataset(const std::string& path)
    : path_(path), lock_(DatasetPath(path)), opened_(path) {}

void ChangedDataset::Save() { SaveDataset(DataSet(), path_, /*mergeChanges=*/false); }

void SaveDataset(data::TClientDataSet& dataSet, const std::string& path, bool mergeChanges) {
  if (mergeChanges) dataSet.MergeChangeLog();
  dataSet.SaveToFile(DatasetPath(path));
}

}  // namespace cdstool
