#pragma once
// The floor's primitives on k threads: what the CPU part of a command could
// take at best on the cores the process may use.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The cores this process may run on (its affinity mask).
unsigned AffinityCores();

// `size` bytes from `from` to `to`, in k equal stretches side by side.
void ParallelCopy(uint8_t* to, const uint8_t* from, size_t size, unsigned k);

// The whole file into `into`, in k stretches read side by side; aborts when
// it is larger than `capacity`.
size_t ParallelReadInto(const std::string& path, uint8_t* into, size_t capacity, unsigned k);

// Indices 0..n-1 ordered by key, as PairSorter orders them: an LSD radix sort
// (four 8-bit passes) of (key, index) pairs, each pass counted and scattered
// by k threads over k stretches. Its arrays are kept from one call to the next.
class ParallelPairSorter {
 public:
  void Sort(const int32_t* keys, size_t n, std::vector<uint32_t>* order, unsigned k);

 private:
  struct Pair {
    uint32_t key;
    uint32_t index;
  };
  std::vector<Pair> a_, b_;
};

}  // namespace bench
