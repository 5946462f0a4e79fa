#pragma once
// A step shared among threads for the length of one call: the calling
// thread takes part and waits for the others, so no thread of the engine
// outlives the call that started it.

#include <cstddef>
#include <functional>

namespace engine {

// Runs job(0) .. job(count - 1): job(0) on the calling thread, each other on
// a thread of its own, and returns when all have ended. Jobs a thread could
// not be started for run on the calling thread after job(0). `job` must not
// throw.
void RunTeam(unsigned count, const std::function<void(unsigned)>& job);

// The stretch [begin, end) of `n` items that member `t` of a team of
// `count` takes: equal parts, the last taking what is left.
inline size_t StretchBegin(size_t n, unsigned count, unsigned t) { return n / count * t; }
inline size_t StretchEnd(size_t n, unsigned count, unsigned t) {
  return t + 1 == count ? n : n / count * (t + 1);
}

}  // namespace engine
