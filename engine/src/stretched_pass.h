#pragma once
// A pass of the open over a column's rows shared among a team of threads:
// each member takes a stretch of rows, checksums its bytes from 0 and
// checks them in order; the stretches' checksums are joined in order, and
// the error reported is that of the first stretch that has one, which is
// the first the one-thread pass would meet. So the result is the same for
// any number of threads.

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "crc32c.h"
#include "status.h"
#include "thread_team.h"

namespace engine {

// Below this many bytes a pass stays on the calling thread: starting a
// thread would cost more than it saves.
inline constexpr uint64_t kMinStretchBytes = uint64_t{1} << 20;

// How many members a pass over `bytes` bytes takes with `threads` allowed.
inline unsigned StretchTeam(unsigned threads, uint64_t bytes) {
  return static_cast<unsigned>(std::clamp<uint64_t>(bytes / kMinStretchBytes, 1, threads));
}

// Member `t`'s first row among `rows` in a team of `team`, a multiple of
// `align` rows (the last member's end is `rows`).
inline uint64_t AlignedStretchBegin(uint64_t rows, unsigned team, unsigned t, uint64_t align) {
  return t == team ? rows : StretchBegin(rows, team, t) / align * align;
}

// Runs `pass(t, first, end, &crc, &bytes)` over rows [0, rows) in `team`
// stretches: it extends `crc` over the bytes of its rows, in file order,
// and sets `bytes` to their count. `*crc` is extended over all of them.
// With a team of one the pass runs on the calling thread from `*crc`.
template <typename Pass>
Status RunStretched(unsigned team, uint64_t rows, uint64_t align, uint32_t* crc, Pass pass) {
  if (team <= 1) {
    uint64_t bytes = 0;
    return pass(0u, uint64_t{0}, rows, crc, &bytes);
  }
  std::vector<Status> results(team);
  std::vector<uint32_t> crcs(team, 0);
  std::vector<uint64_t> sizes(team, 0);
  RunTeam(team, [&](unsigned t) {
    try {
      results[t] = pass(t, AlignedStretchBegin(rows, team, t, align),
                        AlignedStretchBegin(rows, team, t + 1, align), &crcs[t], &sizes[t]);
    } catch (const std::bad_alloc&) {
      results[t] = Status::NoMemory();
    } catch (const std::length_error&) {
      results[t] = Status::NoMemory();
    }
  });
  for (unsigned t = 0; t < team; ++t) {
    CDS_RETURN_IF_ERROR(results[t]);
    *crc = Crc32cJoin(*crc, crcs[t], sizes[t]);
  }
  return Status::OK();
}

}  // namespace engine
