#pragma once
// The primitive steps each engine figure is held against, written directly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A fresh allocation holding a copy of `size` bytes; free with std::free.
uint8_t* CopyToFresh(const uint8_t* bytes, size_t size);

// Indices 0..n-1 ordered by key: an LSD radix sort (four 8-bit passes) of
// (key, index) pairs.
void RadixSortPairs(const int32_t* keys, size_t n, std::vector<uint32_t>* order);
// The same sort with its arrays kept from one call to the next, so that a
// floor measured in warm memory does not pay for faulting them in.
class PairSorter {
 public:
  void Sort(const int32_t* keys, size_t n, std::vector<uint32_t>* order);

 private:
  struct Pair {
    uint32_t key;
    uint32_t index;
  };
  std::vector<Pair> a_, b_;
};
// Indices ordered by a std::stable_sort comparing whole strings.
void StableSortStrings(const std::vector<std::string>& keys, std::vector<uint32_t>* order);

// Replaces the file with `size` bytes and flushes it to the disk.
void WriteFileSynced(const std::string& path, const uint8_t* bytes, size_t size);
// The whole file in a fresh allocation; free with std::free.
uint8_t* ReadWholeFile(const std::string& path, size_t* size);
// The whole file into `capacity` bytes at `into`; aborts when it is larger.
size_t ReadWholeFileInto(const std::string& path, uint8_t* into, size_t capacity);

// One folder of the process's own under the system's temporary folder,
// made at the first call and removed with its files at exit.
const std::string& ScratchFolder();

// Resident set size now, and its high-water mark since ResetPeakResident.
size_t ResidentBytes();
size_t PeakResidentBytes();
void ResetPeakResident();

}  // namespace bench
