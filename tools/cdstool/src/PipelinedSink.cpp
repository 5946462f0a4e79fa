/*
 * Lets the caller produce rows while a second thread stores them in the inner sink. Row fills a
 * batch, Hand swaps it into pending_, and Loop swaps it out and stores it without holding the
 * lock. The mutex guards pending_, full_, done_ and failure_, and changed_ announces each change
 * to them. Begin must come first, since it sizes the batches and starts the thread.
 */
#include "PipelinedSink.h"

#include <algorithm>

namespace cdstool {

namespace {

// A batch holds about this many values, however wide the rows.
constexpr std::size_t kBatchValues = 1 << 16;

}  // namespace

PipelinedSink::~PipelinedSink() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
    full_ = false;  // a batch not taken yet is dropped
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void PipelinedSink::Begin(const std::vector<CsvColumn>& columns) {
  inner_.Begin(columns);
  width_ = columns.size();
  // With 10 columns a batch has 65536 / 10 = 6553 rows; the inner max avoids dividing by zero, the
  // outer one keeps at least one row.
  batchRows_ = std::max<std::size_t>(kBatchValues / std::max<std::size_t>(width_, 1), 1);
  // Three batches take turns: one filled here, one handed over, one stored.
  Batch worker;
  for (Batch* batch : {&filling_, &pending_, &worker}) {
    batch->rows.assign(batchRows_, std::vector<CellValue>(width_));
    batch->lines.assign(batchRows_, 0);
  }
  thread_ = std::thread([this, batch = std::move(worker)]() mutable { Loop(batch); });
}

void PipelinedSink::Row(std::vector<CellValue>& values, int line) {
  // Swapping hands the caller an old row's storage for reuse, so its cells may hold stale values.
  std::swap(values, filling_.rows[filling_.count]);
  values.resize(width_);
  filling_.lines[filling_.count] = line;
  if (++filling_.count == batchRows_) Hand(filling_);
}

void PipelinedSink::Hand(Batch& batch) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !full_ || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  std::swap(batch, pending_);
  full_ = true;
  changed_.notify_all();
  batch.count = 0;
}

void PipelinedSink::Finish() {
  if (filling_.count > 0) Hand(filling_);
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !full_ || failure_; });
    done_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
}

void PipelinedSink::Loop(Batch& batch) {
  while (true) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return full_ || done_; });
      // full_ is tested rather than done_, so a batch handed over before Finish is still stored.
      if (!full_) return;
      std::swap(batch, pending_);
      full_ = false;
      changed_.notify_all();
    }
    try {
      for (std::size_t i = 0; i < batch.count; ++i) inner_.Row(batch.rows[i], batch.lines[i]);
    } catch (...) {
      std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      changed_.notify_all();
      return;
    }
  }
}

}  // namespace cdstool
