#pragma once
// Batches passed from one thread to another, one at a time: the producer
// fills a batch while the consumer works through the one before, and the
// two are swapped, never copied. A failure of the consumer reaches the
// producer at its next hand-over.

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace cdstool {

template <typename Batch>
class BatchHandoff {
 public:
  // Producer: gives a full batch once the one before is taken, and gets
  // back the batch the consumer last emptied. Rethrows its failure.
  void Hand(Batch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !full_ || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    std::swap(batch, pending_);
    full_ = true;
    changed_.notify_all();
  }

  // Producer: no batch follows. A batch handed and not taken yet is still
  // taken, unless `dropPending`.
  void Close(bool dropPending = false) {
    std::lock_guard lock(mutex_);
    done_ = true;
    if (dropPending) full_ = false;
    changed_.notify_all();
  }

  // Consumer: waits for a batch and takes it in exchange for `batch`; false
  // once the producer has closed and nothing is left.
  bool Take(Batch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_ || done_; });
    if (!full_) return false;
    std::swap(batch, pending_);
    full_ = false;
    changed_.notify_all();
    return true;
  }

  // Consumer: records the failure that ends its work.
  void Fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
    changed_.notify_all();
  }

  // Either side, once the consumer has ended.
  std::exception_ptr Failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }

  // The batch between the two, to size before the consumer starts.
  Batch& Pending() { return pending_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Batch pending_;
  bool full_ = false;
  bool done_ = false;
  std::exception_ptr failure_;
};

}  // namespace cdstool
