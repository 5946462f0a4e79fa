/*
 * Builds the command list, whose objects the caller owns. MakeStudyCommand is not called here, as
 * that would tie this list to the library that links Qt.
 */
#include "commands/Command.h"

namespace cdstool {

std::vector<std::unique_ptr<Command>> MakeCommands() {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(MakeGenerateCommand());
  commands.push_back(MakeImportCommand());
  commands.push_back(MakeExportCommand());
  commands.push_back(MakeInfoCommand());
  commands.push_back(MakeConvertCommand());
  commands.push_back(MakeSetParamCommand());
  commands.push_back(MakeSetFieldCommand());
  commands.push_back(MakeVerifyCommand());
  commands.push_back(MakeBenchCommand());
  return commands;
}

}  // namespace cdstool
