/*
 * Forks and executes the tool with each standard stream tied either to a new pseudo-terminal or to
 * /dev/null or a file. The parent holds the master end: it types any input there, reads until the
 * child's end closes, and only then collects the exit status and the files. Output and error that
 * both go to the terminal arrive mixed in one string.
 */
#include "TerminalRun.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace cdstool::testing {

namespace {

// Runs in the forked child, so a failure ends it with _exit: exit would run the test process's own
// exit handlers and flush its copied buffers a second time.
void OpenOnto(const std::string& path, int fd, int flags) {
  const int opened = open(path.c_str(), flags, 0600);
  if (opened < 0 || dup2(opened, fd) < 0) _exit(126);
  close(opened);
}

[[noreturn]] void RunChild(const ScratchFolder& folder, const std::vector<std::string>& args,
                           const TerminalStreams& streams, int slave) {
  // Comes before the streams are opened, because .tool-stdout and .tool-stderr are relative names
  // and the parent looks for them in the folder.
  if (chdir(folder.path().c_str()) != 0) _exit(126);
  if (streams.in)
    dup2(slave, STDIN_FILENO);
  else
    OpenOnto("/dev/null", STDIN_FILENO, O_RDONLY);
  if (streams.out)
    dup2(slave, STDOUT_FILENO);
  else
    OpenOnto(".tool-stdout", STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  if (streams.err)
    dup2(slave, STDERR_FILENO);
  else
    OpenOnto(".tool-stderr", STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  close(slave);
  // The progress line at once, and the width from the terminal alone.
  setenv("CDSTOOL_PROGRESS_DELAY_MS", "0", 1);
  unsetenv("COLUMNS");
  std::vector<std::string> argv{CDSTOOL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  execv(pointers[0], pointers.data());
  // Reached only if execv fails; 127 tells that apart from the 126 of a failed set-up.
  _exit(127);
}

}  // namespace

TerminalResult RunOnTerminal(const ScratchFolder& folder, const std::vector<std::string>& args,
                             const TerminalStreams& streams) {
  int master = -1;
  int slave = -1;
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(streams.columns);
  size.ws_row = 24;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) RunChild(folder, args, streams, slave);
  // The parent's copy must go, or the slave would stay open after the child's exit and the read
  // loop below would never end.
  close(slave);
  if (!streams.typed.empty() && write(master, streams.typed.data(), streams.typed.size()) < 0) {
    throw std::runtime_error("cannot type on the terminal");
  }
  TerminalResult result;
  // Read while the child runs, so a full terminal never stalls it; the
  // read fails (EIO) once the child's end is closed.
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) result.terminal.append(buffer, n);
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by a signal is folded into the exit code: SIGTERM (15) gives 143.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!streams.out) result.out = ReadFile(folder / ".tool-stdout");
  if (!streams.err) result.err = ReadFile(folder / ".tool-stderr");
  return result;
}

}  // namespace cdstool::testing
