/*
 * Forks once the kernel's list of this process's threads is down to one.
 */
#include "SingleThreadedFork.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace testing_support {
namespace {

int ThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  // -1 is not above 1, so an unreadable list ends the wait at once.
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  closedir(tasks);
  return count;
}

}  // namespace

pid_t ForkWhenSingleThreaded() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Past the deadline it forks even if other threads remain.
  while (ThreadCount() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return fork();
}

}  // namespace testing_support
