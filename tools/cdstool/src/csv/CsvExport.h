#pragma once
// Writing an open dataset's records as CSV. The records are read on the
// calling thread (the data layer is used from one thread only) and handed
// in batches of copied values to a second thread that formats and writes
// them, so reading and writing overlap.

#include <functional>
#include <string_view>

#include "data/TClientDataSet.h"
#include "text/Progress.h"

namespace cdstool {

struct CsvExportOptions {
  char delimiter = ',';
  // The header of names only, as other programs read it, instead of
  // name:type values, which import reads back into the same fields.
  bool plainHeader = false;
  // Write a text that does not come back as its bytes (bytes that are not
  // code page 950 text as "?", a second code of a character as its
  // character) instead of refusing it.
  bool lossy = false;
};

// Writes the header and every record, in the file's own order, through
// `write`, which receives about a MiB at a time and may throw. Throws
// ToolError for a value without a text form, and without `lossy` for one
// whose text does not come back, naming its record and field (or a field
// name that does not). Returns how many values and field names `lossy`
// let through.
std::size_t WriteDatasetCsv(data::TClientDataSet& dataSet, const CsvExportOptions& options,
                            const std::function<void(std::string_view)>& write, Progress& progress);

}  // namespace cdstool
