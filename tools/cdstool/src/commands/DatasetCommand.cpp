#include "commands/DatasetCommand.h"

#include "data/PacketStart.h"

namespace cdstool {

void DatasetCommand::AddInput(CLI::App* sub, const std::string& name, const std::string& help) {
  sub->add_option(name, given_, help)->required();
}

InputFile& DatasetCommand::Input() {
  // A stream that starts no packet is refused before it is copied whole.
  if (!input_) {
    input_ = std::make_unique<InputFile>(
        given_, StreamStart{data::PacketStartSize(), data::CheckPacketStart});
  }
  return *input_;
}

const std::string& DatasetCommand::InputPath() {
  InputFile& in = Input();
  // Named before the copy, which may refuse a stream from its first bytes.
  failureFile_.Set(in.Name(), given_);
  failureFile_.Set(in);
  return in.Path();
}

OpenedDataset& DatasetCommand::Dataset() {
  if (!opened_) opened_ = std::make_unique<OpenedDataset>(InputPath());
  return *opened_;
}

}  // namespace cdstool
