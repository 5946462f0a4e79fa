/*
 * Passes rows in batches to a worker thread that feeds the inner sink, so filling and storing
 * overlap. Begin must come first, then Row, then Finish, which hands over the last partial batch,
 * waits for the worker and rethrows its failure.
 */
#include "csv/PipelinedSink.h"

#include <algorithm>

namespace cdstool {

namespace {

// A batch holds about this many values, however wide the rows.
constexpr std::size_t kBatchValues = 1 << 16;

}  // namespace

PipelinedSink::~PipelinedSink() {
  handoff_.Close(/*dropPending=*/true);
  if (thread_.joinable()) thread_.join();
}

void PipelinedSink::Begin(const std::vector<CsvColumn>& columns) {
  // Runs on the caller's thread, before the worker exists to call the inner sink.
  inner_.Begin(columns);
  width_ = columns.size();
  // Ten columns give 65536 / 10 = 6553 rows; very wide rows still give one, and zero columns count
  // as one.
  batchRows_ = std::max<std::size_t>(kBatchValues / std::max<std::size_t>(width_, 1), 1);
  // Three batches take turns: one filled here, one handed over, one stored.
  Batch worker;
  for (Batch* batch : {&filling_, &handoff_.Pending(), &worker}) {
    batch->rows.assign(batchRows_, std::vector<CellValue>(width_));
    batch->lines.assign(batchRows_, 0);
  }
  thread_ = std::thread([this, batch = std::move(worker)]() mutable { Loop(batch); });
}

void PipelinedSink::Row(std::vector<CellValue>& values, int line) {
  // The caller gets an old row's storage in exchange, so its cells may hold earlier values.
  std::swap(values, filling_.rows[filling_.count]);
  values.resize(width_);
  filling_.lines[filling_.count] = line;
  if (++filling_.count == batchRows_) Hand(filling_);
}

void PipelinedSink::Hand(Batch& batch) {
  handoff_.Hand(batch);
  batch.count = 0;
}

void PipelinedSink::Finish() {
  if (filling_.count > 0) Hand(filling_);
  handoff_.Close();
  if (thread_.joinable()) thread_.join();
  if (handoff_.Failure()) std::rethrow_exception(handoff_.Failure());
}

void PipelinedSink::Loop(Batch& batch) {
  try {
    std::size_t expected = 0;
    while (handoff_.Take(batch)) {
      if (const std::size_t rows = expected_.load(std::memory_order_relaxed); rows != expected) {
        expected = rows;
        inner_.Expect(rows);
      }
      inner_.Rows(batch.rows, batch.lines, batch.count);
    }
  } catch (...) {
    // An exception leaving the thread function would end the program.
    handoff_.Fail(std::current_exception());
  }
}

}  // namespace cdstool
