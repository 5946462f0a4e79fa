#include "thread_team.h"

#include <system_error>
#include <thread>
#include <vector>

namespace engine {

void RunTeam(unsigned count, const std::function<void(unsigned)>& job) {
  std::vector<std::thread> threads;
  unsigned started = 1;
  try {
    threads.reserve(count > 1 ? count - 1 : 0);
    for (; started < count; ++started) threads.emplace_back(job, started);
  } catch (const std::exception&) {
    // No more threads to be had (or no memory to note them): the calling
    // thread does the rest.
  }
  job(0);
  for (unsigned t = started; t < count; ++t) job(t);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace engine
