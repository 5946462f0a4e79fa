/*
 * Runs test code in child processes and brings back what they wrote and how they ended. One path
 * re-executes a program with its own arguments, environment and folder, and collects its output
 * and errors under a deadline; the other forks and runs a function in the copy, sending its
 * returned text through a pipe. In both, the parent closes its write ends first, drains the pipes
 * next and reaps the child last: an open write end would hide the end of the output, and a child
 * blocked on a full pipe would never exit.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "SingleThreadedFork.h"

extern char** environ;

namespace testing_support {
namespace {

std::string SelfPath() {
  // readlink adds no terminating zero, so the string is built from the returned length.
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Appends what one read gives; `open` turns false at the end or on an error.
void Drain(int fd, std::string& into, bool& open) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    // One read takes at most 4096 bytes, so callers loop until `open` turns false; an interrupted
    // read leaves it true and is tried again.
    into.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    open = false;
  }
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // A pipe may take only part of the text, so the next write starts after what has gone.
    done += static_cast<std::size_t>(n);
  }
}

// Waits for `pid` and records how it ended.
void Reap(pid_t pid, ChildResult& result) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    // A child that ran out of time does not count as exited, even if it ended by itself just
    // before the kill reached it.
    result.exited = !result.timed_out;
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

std::vector<std::string> ChildCommand(const std::vector<std::string>& args, bool unprivileged,
                                      const std::string& program) {
  std::vector<std::string> argv;
  if (unprivileged) {
    // setpriv drops the rights and then executes the rest of the line, so the command becomes
    // setpriv, its three options, the program, "--child" and the arguments.
    argv = {FindSetpriv(), "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  argv.push_back(program.empty() ? SelfPath() : program);
  argv.push_back("--child");
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// This process's environment with the place's LD_LIBRARY_PATH, made before
// the fork so that the child only calls what is safe after it.
std::vector<std::string> ChildEnvironment(const ChildPlace& place) {
  std::vector<std::string> settings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The 16 characters compared include the "=", so a variable whose name merely starts the same
    // is kept. With no library path given, the inherited setting passes through.
    if (place.library_path.empty() || std::strncmp(*entry, "LD_LIBRARY_PATH=", 16) != 0)
      settings.emplace_back(*entry);
  }
  if (!place.library_path.empty()) settings.push_back("LD_LIBRARY_PATH=" + place.library_path);
  return settings;
}

// Reads the child's standard output and error until both close or the
// deadline passes, when it kills the child.
void CollectOutput(pid_t pid, int out, int err, int seconds, ChildResult& result) {
  bool out_open = true, err_open = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (out_open || err_open) {
    // Recomputed each round, so steady output or interrupted polls cannot extend the deadline;
    // less than a millisecond left rounds down to 0 and counts as passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // poll ignores a negative descriptor, so a stream that has closed no longer wakes the loop
    // while the other is still open.
    pollfd fds[2] = {{out_open ? out : -1, POLLIN, 0}, {err_open ? err : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    // A hang-up can come without data; the read then returns 0 and marks the stream closed.
    if (out_open && (fds[0].revents & (POLLIN | POLLHUP))) Drain(out, result.output, out_open);
    if (err_open && (fds[1].revents & (POLLIN | POLLHUP))) Drain(err, result.errors, err_open);
  }
}

}  // namespace

std::string FindSetpriv() {
  // execve does not search PATH, so a full path is needed; the result is empty if none of these
  // folders has an executable setpriv.
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
    const std::string path = std::string(dir) + "setpriv";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return std::string();
}

ChildResult RunThisExecutable(const std::vector<std::string>& args, bool unprivileged, int seconds,
                              const ChildPlace& place) {
  ChildResult result;
  std::vector<std::string> argv = ChildCommand(args, unprivileged, place.program);
  std::vector<char*> raw;
  // The pointers refer into `argv`, which must stay unchanged until the fork, as growing it could
  // move the strings.
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  std::vector<std::string> settings = ChildEnvironment(place);
  std::vector<char*> env;
  for (std::string& setting : settings) env.push_back(setting.data());
  env.push_back(nullptr);

  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    // Exit code 126 means the folder could not be entered, 127 that the program could not be
    // executed.
    if (!place.cwd.empty() && chdir(place.cwd.c_str()) != 0) _exit(126);
    execve(raw[0], raw.data(), env.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  CollectOutput(pid, out[0], err[0], seconds, result);
  close(out[0]);
  close(err[0]);
  Reap(pid, result);
  return result;
}

ChildResult RunInForkedChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  ChildResult result;
  if (pipe(pipeFds) != 0) {
    result.output = "pipe failed";
    return result;
  }
  const pid_t child = ForkWhenSingleThreaded();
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
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
    // which could otherwise print its pending text twice.
    _exit(code);
  }
  close(pipeFds[1]);
  for (bool open = true; open;) Drain(pipeFds[0], result.output, open);
  close(pipeFds[0]);
  Reap(child, result);
  return result;
}

}  // namespace testing_support
