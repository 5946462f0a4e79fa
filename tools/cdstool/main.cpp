// cdstool: makes, inspects, converts and times dataset files. This file only
// parses the command line, runs the chosen command and reports failures:
// exit 0 on success, 1 on a failure (one line on standard error), 2 on a
// usage error; 130, 143 and 129 when stopped by SIGINT, SIGTERM or SIGHUP.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "ToolError.h"
#include "ToolVersion.h"
#include "changes/ChangeCommands.h"
#include "commands/Command.h"
#include "core/Exceptions.h"
#include "signals/SignalCleanup.h"
#include "text/Progress.h"
#include "text/Utf8Text.h"

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

int Fail(int code, const std::string& message) {
  cdstool::EraseProgressLine();
  std::fprintf(stderr, "cdstool: %s\n", message.c_str());
  return code;
}

// Edits between two words, a swap of neighbours counting as one.
std::size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The command `typed` was most likely meant to be, or "" when none is close.
std::string NearestCommand(const std::string& typed, const std::vector<CLI::App*>& subcommands) {
  std::string nearest;
  std::size_t best = std::max<std::size_t>(1, std::min<std::size_t>(2, typed.size() / 2)) + 1;
  for (const CLI::App* sub : subcommands) {
    const std::size_t distance = Distance(typed, sub->get_name());
    if (distance < best) {
      best = distance;
      nearest = sub->get_name();
    }
  }
  return nearest;
}

// What a usage error points at: the command's own help when one was named.
std::string HelpHint(int argc, char** argv, const std::vector<CLI::App*>& subcommands) {
  if (argc > 1) {
    for (const CLI::App* sub : subcommands) {
      if (sub->check_name(argv[1])) return " (see cdstool " + sub->get_name() + " --help)";
    }
  }
  return " (see cdstool --help)";
}

// A result on standard output that could not be written (a full disk, a
// closed pipe) fails the command. errno holds the reason of the write that
// failed, whether the stream's buffer failed earlier or fails here.
int Finish(int code) {
  std::cout.flush();
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout.good()) {
    const int error = errno != 0 ? errno : EIO;
    if (code == 0) return Fail(kFailure, std::string("standard output: ") + std::strerror(error));
  }
  return code;
}

// The usage error for a first word that names no command (CLI11 would only
// say that a command is required), or "" when it names one or is an option.
std::string UnknownCommandError(int argc, char** argv, const std::vector<CLI::App*>& subcommands) {
  if (argc <= 1 || argv[1][0] == '-') return std::string();
  for (const CLI::App* sub : subcommands) {
    if (sub->check_name(argv[1])) return std::string();
  }
  std::string message = std::string("unknown command \"") + argv[1] + "\"";
  const std::string nearest = NearestCommand(argv[1], subcommands);
  if (!nearest.empty()) {
    return message + "; did you mean \"" + nearest + "\"? (see cdstool " + nearest + " --help)";
  }
  return message + " (see cdstool --help)";
}

// Runs the command the line parsed to and turns its failure into the exit
// code and the one line on standard error.
int RunParsedCommand(const std::vector<std::unique_ptr<cdstool::Command>>& commands,
                     const std::vector<CLI::App*>& subcommands) {
  cdstool::Command* running = nullptr;
  auto failure = [&] { return running ? running->FailureExitCode() : kFailure; };
  try {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      if (!subcommands[i]->parsed()) continue;
      running = commands[i].get();
      return Finish(running->Run());
    }
    return Fail(kUsage, "no command given (see cdstool --help)");
  } catch (const cdstool::UsageError& e) {
    return Fail(kUsage, e.what());
  } catch (const cdstool::ToolError& e) {
    return Fail(failure(), e.what());
  } catch (const core::Exception& e) {
    const std::string message = cdstool::Utf8(e.Message());
    if (!running) return Fail(failure(), message);
    return Fail(failure(), running->FileOfFailure().About(
                               message, dynamic_cast<const core::EFOpenError*>(&e) != nullptr,
                               dynamic_cast<const core::EFCreateError*>(&e) != nullptr));
  } catch (const std::bad_alloc&) {
    return Fail(failure(), "out of memory");
  } catch (const std::exception& e) {
    return Fail(failure(), e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  cdstool::InstallSignalCleanup();
  CLI::App app("Makes, inspects, converts and times dataset files.", "cdstool");
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("cdstool ") + CDSTOOL_VERSION,
                       "Print the version and exit");
  std::vector<std::unique_ptr<cdstool::Command>> commands = cdstool::MakeCommands();
  commands.push_back(cdstool::MakeChangesCommand());
  commands.push_back(cdstool::MakeMergeCommand());
  commands.push_back(cdstool::MakeRevertCommand());
  commands.push_back(cdstool::MakeDiffCommand());
  commands.push_back(cdstool::MakeStudyCommand());
  std::vector<CLI::App*> subcommands;
  for (const auto& command : commands) subcommands.push_back(command->Register(app));

  const std::string unknown = UnknownCommandError(argc, argv, subcommands);
  if (!unknown.empty()) return Fail(kUsage, unknown);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    errno = 0;
    return Finish(app.exit(e));
  } catch (const CLI::ParseError& e) {
    return Fail(kUsage, std::string(e.what()) + HelpHint(argc, argv, subcommands));
  }
  return RunParsedCommand(commands, subcommands);
}
