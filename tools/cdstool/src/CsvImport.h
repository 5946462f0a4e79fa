#pragma once
// Reading a whole CSV text into typed rows, checking every value against its
// column before anything is kept: the first fault ends the import with an
// InputError naming its line and column.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "CellValue.h"
#include "Schema.h"

namespace cdstool {

// Receives the columns, then each row in file order. It may throw; the
// import passes the exception on.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Begin(const std::vector<CsvColumn>& columns) = 0;
  // `line` is where the row starts, for messages of the sink's own.
  virtual void Row(const std::vector<CellValue>& values, int line) = 0;
};

struct CsvImportOptions {
  // The columns when given on the command line; null: the first row is a
  // header of name:type values. With a schema a first row that names the
  // schema's fields (as name or name:type) is taken as a header and skipped.
  const std::vector<CsvColumn>* schema = nullptr;
  // Store "?" for characters code page 950 cannot hold.
  bool lossy = false;
  // Accept a text without records (otherwise an error, as it usually is a
  // mistake).
  bool allowEmpty = false;
  // Called now and then with the bytes read so far and the total.
  std::function<void(std::size_t done, std::size_t total)> progress;
};

// Returns the count of rows given to `sink`.
std::size_t ImportCsv(std::string_view csv, const CsvImportOptions& options, RowSink& sink);

}  // namespace cdstool
