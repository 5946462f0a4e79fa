/*
 * Starts a command with posix_spawnp, waits for that one process, and turns its exit status and
 * rusage into a ChildRun. The expecting variant takes the same path and then compares exit codes.
 * A failed start or a mismatch ends the calling process with status 1.
 */
#include "ChildRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace bench {

ChildRun RunChild(const std::vector<std::string>& args, const std::string& out, bool quiet) {
  std::vector<char*> argv;
  // The pointers borrow the strings in args, so args must stay unchanged until the spawn returns.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Taken before the spawn, so the wall time includes process creation.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  // A signal can interrupt the wait; without the retry, status would stay 0 and read as a clean
  // exit.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  ChildRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // For example, 1 s and 250000 us give 1.25.
  const auto secondsOf = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  run.cpu = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  // A child killed by a signal keeps -1, which matches no real exit code.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

ChildRun RunChildExpecting(const std::vector<std::string>& args, int expected,
                           const std::string& out, bool quiet) {
  const ChildRun run = RunChild(args, out, quiet);
  if (run.exitCode != expected) {
    std::fprintf(stderr, "%s %s: exit %d, expected %d\n", args[0].c_str(),
                 args.size() > 1 ? args[1].c_str() : "", run.exitCode, expected);
    std::exit(1);
  }
  return run;
}

}  // namespace bench
