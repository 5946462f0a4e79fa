// cdstool: makes, inspects, converts and times dataset files. This file only
// parses the command line, runs the chosen command and reports failures:
// exit 0 on success, 1 on a failure (one line on standard error), 2 on a
// usage error.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>

#include "core/Exceptions.h"
#include "src/Command.h"
#include "src/DatasetIo.h"
#include "src/ToolError.h"

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "cdstool: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Makes, inspects, converts and times dataset files.", "cdstool");
  app.require_subcommand(1);
  std::vector<std::unique_ptr<cdstool::Command>> commands = cdstool::MakeCommands();
  std::vector<CLI::App*> subcommands;
  for (const auto& command : commands) subcommands.push_back(command->Register(app));

  // CLI11 would only say that a command is required.
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    for (const CLI::App* sub : subcommands) known = known || sub->check_name(argv[1]);
    if (!known) {
      return Fail(kUsage, std::string("unknown command \"") + argv[1] + "\" (see cdstool --help)");
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Fail(kUsage, std::string(e.what()) + " (see cdstool --help)");
  }

  try {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      if (subcommands[i]->parsed()) return commands[i]->Run();
    }
    return Fail(kUsage, "no command given (see cdstool --help)");
  } catch (const cdstool::UsageError& e) {
    return Fail(kUsage, e.what());
  } catch (const cdstool::ToolError& e) {
    return Fail(kFailure, e.what());
  } catch (const core::Exception& e) {
    return Fail(kFailure, cdstool::Utf8(e.Message()));
  } catch (const std::bad_alloc&) {
    return Fail(kFailure, "out of memory");
  } catch (const std::exception& e) {
    return Fail(kFailure, e.what());
  }
}
