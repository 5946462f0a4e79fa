#pragma once
// DatasetCommand: a command that reads one input dataset file. It declares
// the FILE argument, opens the input once (a stream is copied first) and
// makes failures about it name it; the dataset itself is opened whole only
// by the commands that need its records.

#include <memory>
#include <string>

#include "commands/Command.h"
#include "files/DatasetIo.h"
#include "files/InputFile.h"

namespace cdstool {

class DatasetCommand : public Command {
 protected:
  // Adds the input argument `name` (FILE, IN) to `sub`.
  void AddInput(CLI::App* sub, const std::string& name, const std::string& help);
  // The input as the command line gave it.
  const std::string& InputGiven() const { return given_; }
  // The input, made on the first call.
  InputFile& Input();
  // The input's path, copied from a stream if need be; from here on the
  // command's failures name the input.
  const std::string& InputPath();
  // The whole dataset, opened on the first call.
  OpenedDataset& Dataset();

 private:
  std::string given_;
  std::unique_ptr<InputFile> input_;
  std::unique_ptr<OpenedDataset> opened_;
};

}  // namespace cdstool
