#pragma once
// A RowSink that hands rows to another sink on a second thread, so that
// reading and checking the next rows overlaps storing the last ones. Rows
// go over in batches and in file order; the values are swapped, not copied.
// The inner sink is used by one thread at a time: Begin on the caller's,
// then every Row on the worker, and nothing of it after Finish.

#include <atomic>
#include <thread>
#include <vector>

#include "csv/BatchHandoff.h"
#include "csv/CsvImport.h"

namespace cdstool {

class PipelinedSink : public RowSink {
 public:
  explicit PipelinedSink(RowSink& inner) : inner_(inner) {}
  ~PipelinedSink() override;  // stops the worker; a failure it had is dropped
  PipelinedSink(const PipelinedSink&) = delete;
  PipelinedSink& operator=(const PipelinedSink&) = delete;

  void Begin(const std::vector<CsvColumn>& columns) override;
  // Passed on before the next batch is stored.
  void Expect(std::size_t rows) override { expected_.store(rows, std::memory_order_relaxed); }
  // Rethrows the worker's failure, if it had one.
  void Row(std::vector<CellValue>& values, int line) override;
  // Waits until every row is stored; rethrows the worker's failure. After a
  // failure of the caller's own, call it to learn whether the worker failed
  // first (at an earlier row): that failure is the one to report.
  void Finish();

 private:
  struct Batch {
    std::vector<std::vector<CellValue>> rows;
    std::vector<int> lines;
    std::size_t count = 0;
  };
  void Loop(Batch& batch);
  void Hand(Batch& batch);  // gives a filled batch, takes back an empty one

  RowSink& inner_;
  std::size_t width_ = 0;
  std::size_t batchRows_ = 0;
  Batch filling_;
  BatchHandoff<Batch> handoff_;
  std::thread thread_;
  std::atomic<std::size_t> expected_{0};
};

}  // namespace cdstool
