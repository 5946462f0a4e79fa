#include "files/DatasetIo.h"

#include "core/Exceptions.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "csv/DatasetCells.h"
#include "signals/SignalCleanup.h"

namespace cdstool {

namespace {

// Paths pass to the data layer as the system's bytes, never re-encoded.
core::String DatasetPath(const std::string& systemPath) { return core::String(systemPath); }

}  // namespace

OpenedDataset::OpenedDataset(const std::string& path, bool forChange) : dataSet_(NewDataset(path)) {
  // The dataset takes a missing file for no data; a tool asked to read a
  // file says that it cannot.
  if (!core::IsRegularFile(DatasetPath(path))) {
    throw core::EFOpenError(core::Format(core::messages::kCannotOpenFile,
                                         core::PathForMessage(DatasetPath(path)).c_str()));
  }
  dataSet_->SetFileUse(forChange ? data::FileUse::kChange : data::FileUse::kRead);
  dataSet_->SetFileName(DatasetPath(path));
  dataSet_->Open();
}

OpenedDataset::~OpenedDataset() = default;

// The lock is the read's own: taken by the open that reads the file, held
// through the save, given up when the dataset goes.
ChangedDataset::ChangedDataset(const std::string& path)
    : path_(path), opened_(path, /*forChange=*/true) {}

void ChangedDataset::Save() {
  // A signal during the save takes its temporary file with it.
  const SignalCleanup cleanup = SignalCleanup::SaveTemporaries(path_);
  SaveDataset(DataSet(), path_, /*mergeChanges=*/false);
}

void SaveDataset(data::TClientDataSet& dataSet, const std::string& path, bool mergeChanges) {
  if (mergeChanges) dataSet.MergeChangeLog();
  dataSet.SaveToFile(DatasetPath(path));
}

}  // namespace cdstool
