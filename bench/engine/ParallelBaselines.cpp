/*
 * Splits copying, file reading and radix sorting into k stretches, each worked by its own thread,
 * with the caller taking the first. The stretch helpers give every step the same bounds, so
 * threads write to separate places and need no locks. Joining the threads ends each step, and the
 * sort relies on this: a pass scatters only once all its counts are in. k must be at least 1,
 * because sizes are divided by it.
 */
#include "ParallelBaselines.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace bench {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::abort();
}

// Runs job(0..k-1), job(0) on this thread.
template <typename Job>
void OnThreads(unsigned k, Job job) {
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < k; ++t) threads.emplace_back(job, t);
  job(0u);
  for (std::thread& thread : threads) thread.join();
}

// Rounds down, and the last stretch takes the remainder: 10 items on 4 threads give 0-2, 2-4, 4-6
// and 6-10.
size_t StretchStart(size_t size, unsigned k, unsigned t) { return size / k * t; }
size_t StretchEnd(size_t size, unsigned k, unsigned t) {
  return t + 1 == k ? size : size / k * (t + 1);
}

}  // namespace

unsigned AffinityCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(CPU_COUNT(&set));
}

void ParallelCopy(uint8_t* to, const uint8_t* from, size_t size, unsigned k) {
  OnThreads(k, [&](unsigned t) {
    const size_t start = StretchStart(size, k, t);
    std::memcpy(to + start, from + start, StretchEnd(size, k, t) - start);
  });
}

size_t ParallelReadInto(const std::string& path, uint8_t* into, size_t capacity, unsigned k) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail(path.c_str());
  struct stat st;
  if (::fstat(fd, &st) != 0) Fail("fstat");
  const auto size = static_cast<size_t>(st.st_size);
  if (size > capacity) Fail("the file outgrew its buffer");
  OnThreads(k, [&](unsigned t) {
    size_t done = StretchStart(size, k, t);
    const size_t end = StretchEnd(size, k, t);
    while (done < end) {
      // pread carries its own offset, so the threads can share one descriptor. It may return fewer
      // bytes than asked, hence the loop; 0 means the file ended early and aborts too.
      const ssize_t n = ::pread(fd, into + done, end - done, static_cast<off_t>(done));
      if (n <= 0) Fail("pread");
      done += static_cast<size_t>(n);
    }
  });
  ::close(fd);
  return size;
}

void ParallelPairSorter::Sort(const int32_t* keys, size_t n, std::vector<uint32_t>* order,
                              unsigned k) {
  a_.resize(n);
  b_.resize(n);
  std::vector<std::array<size_t, 256>> counts(k);
  for (int d = 0; d < 4; ++d) {
    const unsigned shift = 8 * static_cast<unsigned>(d);
    OnThreads(k, [&](unsigned t) {
      counts[t].fill(0);
      const size_t end = StretchEnd(n, k, t);
      if (d == 0) {
        for (size_t i = StretchStart(n, k, t); i < end; ++i) {
          // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF,
          // just below 0 at 0x80000000.
          const uint32_t key = static_cast<uint32_t>(keys[i]) ^ 0x80000000u;
          a_[i] = Pair{key, static_cast<uint32_t>(i)};
          ++counts[t][key & 0xFF];
        }
      } else {
        for (size_t i = StretchStart(n, k, t); i < end; ++i)
          ++counts[t][(a_[i].key >> shift) & 0xFF];
      }
    });
    // Each thread's first place for each digit: digit by digit, thread by
    // thread, so that the pass stays stable.
    size_t offset = 0;
    for (size_t digit = 0; digit < 256; ++digit) {
      for (unsigned t = 0; t < k; ++t) {
        // With two threads counting 3 and 2 of digit 0, they start at 0 and 3, and digit 1 starts
        // at 5.
        const size_t here = counts[t][digit];
        counts[t][digit] = offset;
        offset += here;
      }
    }
    OnThreads(k, [&](unsigned t) {
      std::array<size_t, 256>& next = counts[t];
      const size_t end = StretchEnd(n, k, t);
      // Must walk the same stretch, in the same order, as the counting did, or the places reserved
      // would not fit.
      for (size_t i = StretchStart(n, k, t); i < end; ++i) {
        b_[next[(a_[i].key >> shift) & 0xFF]++] = a_[i];
      }
    });
    a_.swap(b_);
  }
  order->resize(n);
  OnThreads(k, [&](unsigned t) {
    const size_t end = StretchEnd(n, k, t);
    for (size_t i = StretchStart(n, k, t); i < end; ++i) (*order)[i] = a_[i].index;
  });
}

}  // namespace bench
