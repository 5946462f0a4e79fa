/*
 * Builds the input and the dataset on demand and keeps them: Dataset calls InputPath, which calls
 * Input, so repeated calls share one input and one open dataset.
 */
#include "commands/DatasetCommand.h"

namespace cdstool {

void DatasetCommand::AddInput(CLI::App* sub, const std::string& name, const std::string& help) {
  sub->add_option(name, given_, help)->required();
}

InputFile& DatasetCommand::Input() {
  if (!input_) input_ = std::make_unique<InputFile>(given_);
  return *input_;
}

const std::string& DatasetCommand::InputPath() {
  InputFile& in = Input();
  failureFile_.Set(in);
  return in.Path();
}

OpenedDataset& DatasetCommand::Dataset() {
  if (!opened_) opened_ = std::make_unique<OpenedDataset>(InputPath());
  return *opened_;
}

}  // namespace cdstool
