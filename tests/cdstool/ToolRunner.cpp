/*
 * Starts the tool as a child process and gathers what it wrote, with small file and text helpers
 * for the tests. The foreground and background runs all go through one spawning function, which
 * builds the environment, the arguments and the redirections. A foreground run then waits, reads
 * the captured streams from fixed file names in the test's folder and deletes those files. Because
 * the names are fixed, two captured runs in one folder must not overlap; a background run avoids
 * this by sending its streams elsewhere.
 */
#include "ToolRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace cdstool::testing {

// A file that cannot be opened gives an empty string, not an exception.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Without any newline, find gives npos and npos + 1 wraps to 0, so the whole text counts as the
// body. Only a CR directly before an LF is dropped: "a,b\r\n1,2\r\n" gives "1,2\n", while a lone
// CR stays.
std::string Body(const std::string& csv) {
  std::string body = csv.substr(csv.find('\n') + 1);
  std::string lf;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
    lf += body[i];
  }
  return lf;
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

namespace {

// Spawns the tool with stdin from `io.in`, stdout to `outPath` and stderr to
// `errFd` (or to `errPath` when errFd is negative); returns the pid.
pid_t Spawn(const ScratchFolder& folder, const std::vector<std::string>& args, const ToolIo& io,
            const std::string& outPath, const std::string& errPath, int errFd) {
  std::vector<std::string> extra = io.env;
  // An entry of `extra` replaces the variable of the same name, so the
  // child sees the test's value whatever the test itself was started with.
  const auto overridden = [&extra](const char* entry) {
    const std::string_view name(entry, std::strcspn(entry, "="));
    for (const std::string& e : extra) {
      // The '=' must follow the name at once, so an entry for TMPDIR2 does not replace TMPDIR.
      if (e.compare(0, name.size(), name) == 0 && e.size() > name.size() && e[name.size()] == '=')
        return true;
    }
    return false;
  };
  std::vector<char*> env;
  // Read anew at each spawn, so a setenv made by a test beforehand reaches the tool. The pointers
  // are borrowed from environ, which must not change until posix_spawn returns.
  for (char** e = environ; *e; ++e) {
    if (!overridden(*e)) env.push_back(*e);
  }
  for (std::string& entry : extra) env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<std::string> argv{CDSTOOL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  // Filled once argv is complete: adding to argv later could move its strings and leave these
  // pointers dangling.
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Read-write, so opening a FIFO never waits for a writer.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, io.in.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | (io.appendOut ? O_APPEND : O_TRUNC), 0600);
  if (errFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // File actions run in the order they were added. With the folder change last, relative stream
  // paths are resolved from the test's own working directory, while relative names in the
  // arguments are resolved by the tool inside the folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
  pid_t pid = 0;
  // posix_spawn returns the error number itself instead of setting errno. The actions are
  // destroyed before the check, so they are released when this throws too.
  const int spawned =
      posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

// Folds a death by a signal into 128 + its number, so SIGINT (2) and a plain exit with 130 look
// the same here; WaitTool keeps them apart.
int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ToolResult RunTool(const ScratchFolder& folder, const std::vector<std::string>& args) {
  return RunTool(folder, args, ToolIo{});
}

ToolResult RunTool(const ScratchFolder& folder, const std::vector<std::string>& args,
                   const ToolIo& io) {
  const std::string outPath = io.out.empty() ? folder / ".tool-stdout" : io.out;
  const std::string errPath = io.err.empty() ? folder / ".tool-stderr" : io.err;
  ToolResult result;
  result.exitCode = Wait(Spawn(folder, args, io, outPath, errPath, -1));
  // Only captured streams are read and removed, which keeps them out of a test's listing of the
  // folder. A file the caller named stays, and its field in the result stays empty.
  if (io.out.empty()) {
    result.out = ReadFile(outPath);
    std::filesystem::remove(outPath);
  }
  if (io.err.empty()) {
    result.err = ReadFile(errPath);
    std::filesystem::remove(errPath);
  }
  return result;
}

ToolResult Succeeds(const ScratchFolder& folder, const std::vector<std::string>& args,
                    const ToolIo& io) {
  ToolResult result = RunTool(folder, args, io);
  // EXPECT rather than ASSERT, so the caller still gets the result after a failure. args must not
  // be empty, since its first entry names the command in the message.
  EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
  return result;
}

ToolResult Ok(const ScratchFolder& folder, const std::vector<std::string>& args, const ToolIo& io) {
  ToolResult result = Succeeds(folder, args, io);
  EXPECT_EQ(result.err, "") << args[0];
  return result;
}

// Returns at once and removes no files; the caller must wait for the pid itself, or the ended
// child stays a zombie.
pid_t StartTool(const ScratchFolder& folder, const std::vector<std::string>& args,
                const ToolIo& io) {
  const std::string outPath = io.out.empty() ? folder / ".tool-stdout" : io.out;
  const std::string errPath = io.err.empty() ? folder / ".tool-stderr" : io.err;
  return Spawn(folder, args, io, outPath, errPath, -1);
}

ToolIo Discarded() {
  ToolIo io;
  io.out = "/dev/null";
  io.err = "/dev/null";
  return io;
}

int WaitTool(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

ToolResult RunToolOnTerminal(const ScratchFolder& folder, const std::vector<std::string>& args) {
  const std::string outPath = folder / ".tool-stdout";
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // No waiting before the bar, so the test needs no long work.
  ToolIo io;
  io.env.push_back("CDSTOOL_PROGRESS_DELAY_MS=0");
  const pid_t pid = Spawn(folder, args, io, outPath, "", slave);
  // Leaves the child as the slave's only holder, so the read below ends when the child does.
  close(slave);
  ToolResult result;
  // Read while the child runs, so a full terminal buffer never stalls it;
  // the read fails (EIO) once the child's end is closed.
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) result.err.append(buffer, n);
  close(master);
  // Waiting comes after the reading: the other way round, a child blocked on a full terminal and a
  // parent waiting for its exit would hang together.
  result.exitCode = Wait(pid);
  result.out = ReadFile(outPath);
  std::filesystem::remove(outPath);
  return result;
}

}  // namespace cdstool::testing
