#include "csv/CsvExport.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "ToolError.h"
#include "csv/CsvWriter.h"
#include "csv/DatasetCells.h"
#include "csv/RecordBlock.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// A block holds about this many values, however wide the records: its
// views take half a MiB, and formatting it takes far longer than handing
// it between threads.
constexpr std::size_t kBlockValues = 1 << 14;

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

// What the calling thread does with a formatted block: writes it, then
// ends the export at its refusal. Returns its --lossy count.
std::size_t WriteBlock(const RecordBlock& block, const std::function<void(std::string_view)>& write,
                       Progress& progress) {
  if (!block.csv.empty()) write(block.csv);
  if (block.failure) std::rethrow_exception(block.failure);
  progress.Update(block.first + block.rows);
  return block.changed;
}

// Blocks read on the calling thread, formatted by helper threads and by
// the calling thread itself when it has nothing else to do, and written
// in order on the calling thread. At most `window` blocks are in flight,
// so memory does not grow with the records.
class ParallelExport {
 public:
  ParallelExport(const std::vector<CsvColumn>& columns, const CsvExportOptions& options,
                 std::size_t helpers)
      : columns_(columns),
        options_(options),
        blocks_(2 * (helpers + 1) + 2),
        states_(blocks_.size(), kFree) {
    threads_.reserve(helpers);
    try {
      for (std::size_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the calling thread formats what the
      // started ones do not.
    }
  }

  // Stops the helpers, also after a failure, before the blocks go.
  ~ParallelExport() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  ParallelExport(const ParallelExport&) = delete;
  ParallelExport& operator=(const ParallelExport&) = delete;

  std::size_t Run(const data::TClientDataSet& dataSet, std::size_t records, std::size_t blockRows,
                  const std::function<void(std::string_view)>& write, Progress& progress) {
    const std::size_t window = blocks_.size();
    const std::size_t count = (records + blockRows - 1) / blockRows;
    RecordBlockFormatter own(columns_, options_);
    std::size_t read = 0;
    std::size_t written = 0;
    std::size_t changed = 0;
    std::unique_lock lock(mutex_);
    while (written < count) {
      const std::size_t oldest = written % window;
      if (states_[oldest] == kDone) {
        lock.unlock();
        changed += WriteBlock(blocks_[oldest], write, progress);
        lock.lock();
        states_[oldest] = kFree;
        ++written;
      } else if (read < count && read - written < window) {
        const std::size_t slot = read % window;
        const std::size_t first = read * blockRows;
        lock.unlock();
        ReadRecordBlock(dataSet, columns_.size(), first, std::min(blockRows, records - first),
                        blocks_[slot]);
        lock.lock();
        states_[slot] = kQueued;
        queued_.push_back(slot);
        work_.notify_one();
        ++read;
      } else if (!queued_.empty()) {  // rather than wait, format the oldest waiting
        const std::size_t slot = TakeQueued();
        lock.unlock();
        own.Format(blocks_[slot]);
        lock.lock();
        states_[slot] = kDone;
      } else {
        done_.wait(lock, [&] { return states_[oldest] == kDone; });
      }
    }
    return changed;
  }

 private:
  enum State { kFree, kQueued, kFormatting, kDone };

  std::size_t TakeQueued() {
    const std::size_t slot = queued_.front();
    queued_.pop_front();
    states_[slot] = kFormatting;
    return slot;
  }

  void Help() {
    RecordBlockFormatter formatter(columns_, options_);
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !queued_.empty(); });
      if (stop_) return;
      const std::size_t slot = TakeQueued();
      lock.unlock();
      formatter.Format(blocks_[slot]);  // keeps its failure in the block
      lock.lock();
      states_[slot] = kDone;
      done_.notify_one();
    }
  }

  const std::vector<CsvColumn>& columns_;
  const CsvExportOptions& options_;
  std::vector<RecordBlock> blocks_;  // a ring: block n in blocks_[n % size]
  std::vector<State> states_;
  std::deque<std::size_t> queued_;  // read and not yet taken, oldest first
  std::mutex mutex_;
  std::condition_variable work_;  // a block queued, or stop_
  std::condition_variable done_;  // a block formatted
  bool stop_ = false;
  std::vector<std::thread> threads_;  // last: started once everything else is ready
};

}  // namespace

std::size_t WriteDatasetCsv(data::TClientDataSet& dataSet, const CsvExportOptions& options,
                            const std::function<void(std::string_view)>& write,
                            Progress& progress) {
  const std::vector<CsvColumn> columns = DatasetColumns(dataSet);
  std::size_t changed = 0;
  write(HeaderRow(columns, options, changed));

  const std::size_t records = static_cast<std::size_t>(dataSet.RecordCount());
  const std::size_t blockRows =
      std::max<std::size_t>(kBlockValues / std::max<std::size_t>(columns.size(), 1), 1);
  const std::size_t threads =
      std::min(std::max<std::size_t>(options.threads, 1), (records + blockRows - 1) / blockRows);
  if (threads > 1) {
    ParallelExport parallel(columns, options, threads - 1);
    return changed + parallel.Run(dataSet, records, blockRows, write, progress);
  }
  // One thread: each block read, formatted and written in turn.
  RecordBlockFormatter formatter(columns, options);
  RecordBlock block;
  for (std::size_t first = 0; first < records; first += blockRows) {
    ReadRecordBlock(dataSet, columns.size(), first, std::min(blockRows, records - first), block);
    formatter.Format(block);
    changed += WriteBlock(block, write, progress);
  }
  return changed;
}

}  // namespace cdstool
