#pragma once
// Writing an open dataset's records as CSV. The records are read in blocks,
// a column at a time, on the calling thread (the data layer is used from
// one thread only); the blocks are formatted on as many threads as the
// options allow and written in order, on the calling thread, a few blocks
// in flight at most.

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
  // The threads that format, the calling thread included; the bytes
  // written, the count and the first refusal are the same for any number.
  std::size_t threads = 1;
};

// Writes the header and every record, in the order in force, through
// `write`, which receives a block's text at a time and may throw. Throws
// ToolError for a value without a text form, and without `lossy` for one
// whose text does not come back, naming its record and field (or a field
// name that does not). Returns how many values and field names `lossy`
// let through.
std::size_t WriteDatasetCsv(data::TClientDataSet& dataSet, const CsvExportOptions& options,
                            const std::function<void(std::string_view)>& write, Progress& progress);

}  // namespace cdstool
