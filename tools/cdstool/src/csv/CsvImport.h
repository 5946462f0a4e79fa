#pragma once
// Reading a CSV text into typed rows, checking every value against its
// column before anything is kept: the first fault ends the import with an
// InputError naming its line and column.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "csv/CellValue.h"
#include "csv/CsvReader.h"
#include "csv/Schema.h"

namespace cdstool {

// Receives the columns, then each row in file order. It may throw; the
// import passes the exception on.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Begin(const std::vector<CsvColumn>& columns) = 0;
  // An estimate of the rows to come in all, given once, after Begin and
  // before the rows or while they come, so that room for them is made at
  // once.
  virtual void Expect(std::size_t /*rows*/) {}
  // `line` is where the row starts, for messages of the sink's own.
  virtual void Row(std::vector<CellValue>& values, int line) = 0;
  // The first `count` of `rows`, starting at `lines`, in one go; the
  // values may be changed. By default each goes to Row.
  virtual void Rows(std::vector<std::vector<CellValue>>& rows, const std::vector<int>& lines,
                    std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Row(rows[i], lines[i]);
  }
};

// The most fields a dataset holds.
inline constexpr std::size_t kMaxCsvColumns = 4096;

struct CsvImportOptions {
  // The columns when given on the command line; null: the first row is a
  // header, of name:type values or of plain names whose types are inferred
  // from every row (which reads the input twice). With a schema a first row
  // that names the schema's fields (as name or name:type) is taken as a
  // header and skipped.
  // Columns of the schema without a type (ftUnknown) get one from the
  // values, as those of a plain header do.
  const std::vector<CsvColumn>* schema = nullptr;
  // The first row is data: the fields are the schema's, or c1 to cN for
  // the first row's N values, their types chosen from the values.
  bool noHeader = false;
  // Store "?" for characters code page 950 cannot hold, and round times to
  // the millisecond.
  bool lossy = false;
  // Accept a text without records (otherwise an error, as it usually is a
  // mistake).
  bool allowEmpty = false;
  // Take a row with fewer values than the header, the missing ones null.
  bool fillMissing = false;
  // The header's cells are names, colons and all, their types inferred.
  bool plainHeader = false;
  // Unquoted values that stand for a null, as "NA" (a quoted one is text).
  std::vector<std::string> nullMarkers;
  // Threads that choose the types, a block of records each (1: the
  // reading thread alone), and the bytes of a block.
  std::size_t threads = 1;
  std::size_t blockBytes = 1 << 20;
  // Called now and then with the share of the work done, 0 to 1.
  std::function<void(double done)> progress;
  // The size of the input in bytes, for the progress share (0: unknown).
  std::size_t inputSize = 0;
};

// Opens the input from its start: called once, or twice when the types are
// inferred.
using CsvOpener = std::function<std::unique_ptr<CsvReader>()>;

struct CsvImportResult {
  std::vector<CsvColumn> columns;
  bool inferred = false;        // some types were chosen from the values
  std::size_t rows = 0;         // given to the sink
  std::size_t filledRows = 0;   // of them, short rows filled with nulls
  std::size_t lossyValues = 0;  // values that `lossy` changed
  // Blank lines skipped where a record of more than one value was expected.
  std::size_t blankLines = 0;
  // Values read with lenient quoting, and where the first starts.
  std::size_t lenientValues = 0;
  int firstLenientLine = 0;
  int firstLenientColumn = 0;
  // A plain header's empty and repeated names, and the names they got.
  std::vector<std::string> renamedFields;
};

// Reads the input into `sink`; with a null sink only the columns are found
// (the rows of a plain header are read to infer them, nothing else).
CsvImportResult ImportCsv(const CsvOpener& open, const CsvImportOptions& options, RowSink* sink);

}  // namespace cdstool
