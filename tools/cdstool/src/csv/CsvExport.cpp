#include "csv/CsvExport.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "ToolError.h"
#include "csv/BatchHandoff.h"
#include "csv/CsvWriter.h"
#include "csv/DatasetCells.h"

namespace cdstool {

namespace {

// A batch holds about this many values, however wide the records.
constexpr std::size_t kBatchValues = 1 << 16;
constexpr std::size_t kFlushSize = 1 << 20;

struct Batch {
  std::vector<CellValue> values;  // rows × columns, row by row
  std::size_t rows = 0;
  std::size_t firstRecord = 0;  // 1-based, for messages
};

// Formats batches on its own thread. Two batches take turns: the reader
// fills one while the writer empties the other.
class BatchWriter {
 public:
  BatchWriter(const std::vector<CsvColumn>& columns, char delimiter,
              const std::function<void(std::string_view)>& write)
      : columns_(columns), delimiter_(delimiter), write_(write), thread_([this] { Loop(); }) {}

  ~BatchWriter() { Finish(/*rethrow=*/false); }

  // Hands over a full batch and returns an empty one to fill. Rethrows the
  // writer's failure.
  void Swap(Batch& batch) {
    handoff_.Hand(batch);
    batch.rows = 0;
  }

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
          FormatCell(columns_[i], value, text_);
        } catch (const ValueError& e) {
          throw ToolError("record " + std::to_string(batch.firstRecord + row) + ", field " +
                          columns_[i].utf8Name + ": " + e.what());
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

  const std::vector<CsvColumn>& columns_;
  const char delimiter_;
  const std::function<void(std::string_view)>& write_;
  std::string text_;
  BatchHandoff<Batch> handoff_;
  std::thread thread_;  // last: started once everything else is ready
};

}  // namespace

void WriteDatasetCsv(data::TClientDataSet& dataSet, char delimiter,
                     const std::function<void(std::string_view)>& write, Progress& progress) {
  const std::vector<CsvColumn> columns = DatasetColumns(dataSet);
  std::string header;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) header += delimiter;
    AppendCsvValue(header, columns[i].utf8Name + ":" + ColumnTypeText(columns[i]), false,
                   delimiter);
  }
  AppendCsvRecordEnd(header);
  write(header);

  BatchWriter writer(columns, delimiter, write);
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
}

}  // namespace cdstool
