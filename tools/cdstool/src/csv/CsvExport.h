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

// Writes the header (name:type values) and every record, in the file's own
// order, through `write`, which receives about a MiB at a time and may
// throw. Throws ToolError for a value without a text form, naming its
// record and field.
void WriteDatasetCsv(data::TClientDataSet& dataSet, char delimiter,
                     const std::function<void(std::string_view)>& write, Progress& progress);

}  // namespace cdstool
