/*
 * Supplies the plain memory, sorting and file steps that benchmarks time beside the engine, and
 * reads the process's memory use from /proc. RadixSortPairs sorts through a temporary PairSorter,
 * while a caller that keeps its own reuses the arrays. A failed open, read, write or fsync ends in
 * Fail, which prints the errno text and aborts, so callers have no error code to check.
 */
#include "Baselines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace bench {
namespace {

void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::abort();
}

size_t StatusField(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The field name must include its colon and start the line; the kernel gives the value in kB,
    // hence the factor 1024.
    if (line.rfind(field, 0) == 0)
      return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10) * 1024;
  }
  return 0;
}

}  // namespace

uint8_t* CopyToFresh(const uint8_t* bytes, size_t size) {
  auto* out = static_cast<uint8_t*>(std::malloc(size));
  if (out == nullptr) Fail("malloc");
  std::memcpy(out, bytes, size);
  return out;
}

void RadixSortPairs(const int32_t* keys, size_t n, std::vector<uint32_t>* order) {
  PairSorter().Sort(keys, n, order);
}

void PairSorter::Sort(const int32_t* keys, size_t n, std::vector<uint32_t>* order) {
  a_.resize(n);
  b_.resize(n);
  size_t counts[4][256] = {};
  for (size_t i = 0; i < n; ++i) {
    // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF and 0
    // becomes 0x80000000.
    const uint32_t k = static_cast<uint32_t>(keys[i]) ^ 0x80000000u;
    a_[i] = Pair{k, static_cast<uint32_t>(i)};
    for (int d = 0; d < 4; ++d) ++counts[d][(k >> (8 * d)) & 0xFF];
  }
  for (int d = 0; d < 4; ++d) {
    size_t offset = 0;
    // Turns counts into start positions: 3, 0, 2 become 0, 3, 3.
    for (size_t& c : counts[d]) {
      const size_t here = c;
      c = offset;
      offset += here;
    }
    // Going forward keeps equal digits in their earlier order, which the later passes rely on.
    for (size_t i = 0; i < n; ++i) b_[counts[d][(a_[i].key >> (8 * d)) & 0xFF]++] = a_[i];
    a_.swap(b_);
  }
  order->resize(n);
  for (size_t i = 0; i < n; ++i) (*order)[i] = a_[i].index;
}

void StableSortStrings(const std::vector<std::string>& keys, std::vector<uint32_t>* order) {
  order->resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) (*order)[i] = static_cast<uint32_t>(i);
  std::stable_sort(order->begin(), order->end(),
                   [&](uint32_t x, uint32_t y) { return keys[x] < keys[y]; });
}

void WriteFileSynced(const std::string& path, const uint8_t* bytes, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail(path);
  size_t done = 0;
  while (done < size) {
    // write may take fewer bytes than asked, so the loop continues from done.
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n <= 0) Fail("write");
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) Fail("fsync");
  ::close(fd);
}

uint8_t* ReadWholeFile(const std::string& path, size_t* size) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail(path);
  struct stat st;
  if (::fstat(fd, &st) != 0) Fail("fstat");
  *size = static_cast<size_t>(st.st_size);
  // malloc(0) may return null, so an empty file still gets one byte.
  auto* out = static_cast<uint8_t*>(std::malloc(*size == 0 ? 1 : *size));
  size_t done = 0;
  while (done < *size) {
    const ssize_t n = ::read(fd, out + done, *size - done);
    // A zero here means the file ended before the size fstat gave.
    if (n <= 0) Fail("read");
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return out;
}

size_t ReadWholeFileInto(const std::string& path, uint8_t* into, size_t capacity) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail(path);
  struct stat st;
  if (::fstat(fd, &st) != 0) Fail("fstat");
  const auto size = static_cast<size_t>(st.st_size);
  if (size > capacity) Fail("the file outgrew its buffer");
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, into + done, size - done);
    if (n <= 0) Fail("read");
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return size;
}

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "cdsbench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    return pattern;
  }();
  // Registered after folder is built, so at exit it runs before folder's destructor and can still
  // read the path.
  static const bool removedAtExit = std::atexit([] { std::filesystem::remove_all(folder); }) == 0;
  (void)removedAtExit;
  return folder;
}

size_t ResidentBytes() { return StatusField("VmRSS:"); }
size_t PeakResidentBytes() { return StatusField("VmHWM:"); }

void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  // Writing 5 resets VmHWM to the current resident size.
  clear << "5";
}

}  // namespace bench
