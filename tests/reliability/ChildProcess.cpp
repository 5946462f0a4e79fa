/*
 * Forks, runs a function in the child and brings its string back through a pipe, together with how
 * the child ended. The parent reads to the end before it waits; the other way round, a child with
 * more output than the pipe holds would block in write while the parent blocked in waitpid.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "SingleThreadedFork.h"

namespace reliability {
namespace {

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

ChildOutcome RunInChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  ChildOutcome outcome;
  if (pipe(pipeFds) != 0) {
    outcome.output = "pipe failed";
    return outcome;
  }
  pid_t child = testing_support::ForkWhenSingleThreaded();
  if (child == 0) {
    close(pipeFds[0]);
    int code = 0;
    std::string output;
    try {
      output = body();
    } catch (const std::exception& e) {
      output = std::string("exception: ") + e.what();
      code = 1;
    }
    WriteAll(pipeFds[1], output);
    _exit(code);
  }
  // The parent must close its own write end, or read would not report the end of the output after
  // the child is gone.
  close(pipeFds[1]);
  char buffer[4096];
  for (;;) {
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    outcome.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exited = WIFEXITED(status);
  outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : 0;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

}  // namespace reliability
