#pragma once
// A block of a dataset's records on their way to CSV: read a column at a
// time on the thread that uses the dataset, and formatted on any thread,
// since the values it holds are views into the dataset's storage that no
// one changes while the export runs.

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "csv/CsvExport.h"
#include "csv/CsvWriter.h"
#include "csv/Schema.h"
#include "data/FieldView.h"

namespace cdstool {

struct RecordBlock {
  std::size_t first = 0;  // the 0-based position of its first record
  std::size_t rows = 0;
  std::vector<data::FieldView> values;  // column by column: values[column * rows + row]
  std::string csv;                      // its records' text, once formatted
  std::size_t changed = 0;              // the values --lossy let through
  // The block's first refusal; `csv` then ends before the refused record.
  std::exception_ptr failure;
};

// Reads `rows` records from position `first` on into `block`, each of the
// `columns` fields in one call.
void ReadRecordBlock(const data::TClientDataSet& dataSet, std::size_t columns, std::size_t first,
                     std::size_t rows, RecordBlock& block);

// Formats blocks as export writes them: one formatter a thread.
class RecordBlockFormatter {
 public:
  RecordBlockFormatter(const std::vector<CsvColumn>& columns, const CsvExportOptions& options);

  // Fills block.csv and block.changed. A value without a text form, or
  // (without --lossy) one whose text does not come back, ends the block:
  // its ToolError, naming record and field, goes to block.failure, as does
  // any other failure; nothing is thrown.
  void Format(RecordBlock& block);

 private:
  std::string Where(std::size_t record, std::size_t column) const;
  // Appends a value FormatCell would write, and its quotes, when it takes
  // no more than copying: ASCII strings and memos, integers. False for any
  // other, which FormatCell writes.
  bool AppendPlain(const data::FieldView& value, std::size_t column, std::string& csv) const;

  // How each column's values may take AppendPlain's way.
  enum Plain : unsigned char { kNotPlain, kPlainText, kPlainInteger };

  const std::vector<CsvColumn>& columns_;
  const char delimiter_;
  const bool lossy_;
  const CsvValueWriter writer_;
  std::vector<Plain> plain_;
  std::string text_;  // one value's text, reused
};

// The text export adds to a refusal that --lossy would let through.
inline constexpr const char* kLossyHint = " (--lossy exports it all the same)";

}  // namespace cdstool
