#include "csv/BlockInference.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "csv/RecordChecks.h"

namespace cdstool {

namespace {

// A block to read, and what reading it gave.
struct Job {
  CsvReader::Block block;
  std::exception_ptr failure;
  std::size_t blankLines = 0;
};

class Workers {
 public:
  Workers(const CsvReader& reader, const TypeInference& empty, const BlockInferenceOptions& options)
      : reader_(reader), options_(options), inferences_(options.threads, empty) {
    for (std::size_t i = 0; i < options.threads; ++i) {
      threads_.emplace_back([this, i] { Loop(inferences_[i]); });
    }
  }
  ~Workers() { Stop(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Hands a block out, once fewer than one a worker waits. False when a
  // block read already failed: nothing after it counts.
  bool Hand(CsvReader::Block block) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return waiting_.size() < threads_.size() || failed_; });
    if (failed_) return false;
    jobs_.emplace_back();
    jobs_.back().block = std::move(block);
    waiting_.push_back(&jobs_.back());
    work_.notify_one();
    return true;
  }

  // A buffer of a block read already, for the next block: its pages are
  // faulted in once.
  std::string Spare() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return {};
    std::string bytes = std::move(spare_.back());
    spare_.pop_back();
    return bytes;
  }

  // Waits for every block handed out; rethrows the earliest block's
  // failure; adds the workers' findings.
  void Finish(TypeInference& inference, std::size_t& blankLines) {
    Stop();
    for (const Job& job : jobs_) {
      if (job.failure) std::rethrow_exception(job.failure);
      blankLines += job.blankLines;
    }
    for (const TypeInference& found : inferences_) inference.Merge(found);
  }

  // Waits for the blocks handed out; rethrows the earliest block's failure
  // if there is one (it comes before the caller's own, further on).
  void FinishAfterFailure() {
    Stop();
    for (const Job& job : jobs_) {
      if (job.failure) std::rethrow_exception(job.failure);
    }
  }

 private:
  void Loop(TypeInference& inference) {
    std::vector<CsvCell> cells;
    while (true) {
      Job* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty()) return;
        job = waiting_.front();
        waiting_.pop_front();
        room_.notify_one();
      }
      std::exception_ptr failure;
      try {
        Read(*job, inference, cells);
      } catch (...) {
        failure = std::current_exception();
      }
      // Only the blocks waiting or being read are held.
      std::lock_guard<std::mutex> lock(mutex_);
      spare_.push_back(std::move(job->block.bytes));
      job->block.bytes = std::string();
      if (failure) {
        job->failure = failure;
        failed_ = true;
        room_.notify_all();
      }
    }
  }

  void Read(Job& job, TypeInference& inference, std::vector<CsvCell>& cells) const {
    const std::size_t width = inference.Width();
    std::unique_ptr<CsvReader> reader = reader_.PieceReader(job.block.bytes, job.block.line);
    while (NextRecord(*reader, cells, width, job.blankLines)) {
      if (options_.nullMarkers) MarkNulls(cells, *options_.nullMarkers);
      CheckColumnCount(cells, width, reader->RecordLine(), options_.fillMissing, options_.fields);
      inference.Add(cells);
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  const CsvReader& reader_;
  const BlockInferenceOptions& options_;
  std::vector<TypeInference> inferences_;
  std::deque<Job> jobs_;  // in file order; their places stay put
  std::deque<Job*> waiting_;
  std::vector<std::string> spare_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  bool stopping_ = false;
  bool failed_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<CsvReader> InferInBlocks(CsvReader& reader, TypeInference& inference,
                                         const BlockInferenceOptions& options,
                                         std::size_t& blankLines) {
  // A value longer than this many blocks is read on: its block would hold
  // the whole rest of a file whose quotes went wrong.
  const std::size_t cap = 16 * options.blockBytes;
  Workers workers(reader, inference.Empty(), options);
  CsvReader::Block block;
  try {
    while (reader.NextBlock(block, options.blockBytes, cap)) {
      if (!block.whole) {
        workers.Finish(inference, blankLines);
        return reader.RestReader(std::move(block.bytes), block.line);
      }
      if (!workers.Hand(std::move(block))) break;
      block = {};
      block.bytes = workers.Spare();
      if (options.progress) options.progress();
    }
  } catch (...) {
    workers.FinishAfterFailure();
    throw;
  }
  workers.Finish(inference, blankLines);
  return nullptr;
}

}  // namespace cdstool
