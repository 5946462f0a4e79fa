#include "csv/CsvExport.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "ToolError.h"
#include "csv/BatchHandoff.h"
#include "csv/CsvWriter.h"
#include "csv/DatasetCells.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// A batch holds about this many values, however wide the records.
constexpr std::size_t kBatchValues = 1 << 16;
constexpr std::size_t kFlushSize = 1 << 20;
constexpr const char* kLossyHint = " (--lossy exports it all the same)";

struct Batch {
  std::vector<CellValue> values;  // rows × columns, row by row
  std::size_t rows = 0;
  std::size_t firstRecord = 0;  // 1-based, for messages
};

// Formats batches on its own thread. Two batches take turns: the reader
// fills one while the writer empties the other.
class BatchWriter {
 public:
  BatchWriter(const std::vector<CsvColumn>& columns, const CsvExportOptions& options,
              const std::function<void(std::string_view)>& write)
      : columns_(columns),
        delimiter_(options.delimiter),
        lossy_(options.lossy),
        write_(write),
        thread_([this] { Loop(); }) {}

  ~BatchWriter() { Finish(/*rethrow=*/false); }

  // Hands over a full batch and returns an empty one to fill. Rethrows the
  // writer's failure.
  void Swap(Batch& batch) {
    handoff_.Hand(batch);
    batch.rows = 0;
  }

  // The values written that do not come back exactly (after Finish).
  std::size_t Changed() const { return changed_; }

  // Waits for the last batch to be written.
  void Finish(bool rethrow = true) {
    handoff_.Close();
    if (thread_.joinable()) thread_.join();
    if (rethrow && handoff_.Failure()) std::rethrow_exception(handoff_.Failure());
  }

 private:
  void Loop() {
    std::string csv;
    Batch batch;
    try {
      while (handoff_.Take(batch)) Format(batch, csv);
      write_(csv);
    } catch (...) {
      handoff_.Fail(std::current_exception());
    }
  }

  void Format(const Batch& batch, std::string& csv) {
    const std::size_t width = columns_.size();
    for (std::size_t row = 0; row < batch.rows; ++row) {
      for (std::size_t i = 0; i < width; ++i) {
        if (i > 0) csv += delimiter_;
        const CellValue& value = batch.values[row * width + i];
        if (value.kind == CellValue::kNull) continue;  // a null is an empty unquoted value
        try {
          if (!FormatCell(columns_[i], value, text_)) [[unlikely]] {
            Lost(batch.firstRecord + row, i, value);
          }
        } catch (const ValueError& e) {
          throw ToolError(Where(batch.firstRecord + row, i) + e.what());
        }
        AppendCsvValue(csv, text_, /*quoteEmpty=*/true, delimiter_);
      }
      AppendCsvRecordEnd(csv);
      if (csv.size() >= kFlushSize) {
        write_(csv);
        csv.clear();
      }
    }
  }

  std::string Where(std::size_t record, std::size_t column) const {
    return "record " + std::to_string(record) + ", field " + columns_[column].utf8Name + ": ";
  }

  // A text written that would not come back: counted, or refused.
  void Lost(std::size_t record, std::size_t column, const CellValue& value) {
    if (!lossy_) throw ToolError(Where(record, column) + LossText(value.bytes) + kLossyHint);
    ++changed_;
  }

  const std::vector<CsvColumn>& columns_;
  const char delimiter_;
  const bool lossy_;
  const std::function<void(std::string_view)>& write_;
  std::string text_;
  std::size_t changed_ = 0;
  BatchHandoff<Batch> handoff_;
  std::thread thread_;  // last: started once everything else is ready
};

// The header row; counts the field names `lossy` lets through changed.
std::string HeaderRow(const std::vector<CsvColumn>& columns, const CsvExportOptions& options,
                      std::size_t& changed) {
  std::string header;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const CsvColumn& column = columns[i];
    if (i > 0) header += options.delimiter;
    if (!Cp950RoundTrips(column.name.view())) {
      if (!options.lossy) {
        throw ToolError("the name of field " + std::to_string(i + 1) + ": " +
                        LossText(column.name.view()) + kLossyHint);
      }
      ++changed;
    }
    AppendCsvValue(
        header,
        options.plainHeader ? column.utf8Name : column.utf8Name + ":" + ColumnTypeText(column),
        false, options.delimiter);
  }
  AppendCsvRecordEnd(header);
  return header;
}

}  // namespace

std::size_t WriteDatasetCsv(data::TClientDataSet& dataSet, const CsvExportOptions& options,
                            const std::function<void(std::string_view)>& write,
                            Progress& progress) {
  const std::vector<CsvColumn> columns = DatasetColumns(dataSet);
  std::size_t changed = 0;
  write(HeaderRow(columns, options, changed));

  BatchWriter writer(columns, options, write);
  const std::size_t batchRows =
      std::max<std::size_t>(kBatchValues / std::max<std::size_t>(columns.size(), 1), 1);
  Batch batch;
  batch.values.resize(batchRows * columns.size());
  std::size_t record = 0;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    if (batch.rows == 0) batch.firstRecord = record + 1;
    CellValue* row = batch.values.data() + batch.rows * columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      ReadField(dataSet.Fields(static_cast<int>(i)), row[i]);
    }
    ++record;
    if (++batch.rows == batchRows) {
      writer.Swap(batch);
      batch.values.resize(batchRows * columns.size());
    }
    if (record % 1024 == 0) progress.Update(record);
  }
  if (batch.rows > 0) writer.Swap(batch);
  writer.Finish();
  return changed + writer.Changed();
}

}  // namespace cdstool
