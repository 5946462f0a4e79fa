// cdstool convert IN OUT

#include "../Command.h"
#include "../DatasetIo.h"

namespace cdstool {

namespace {

class ConvertCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "convert",
        "Rewrites a dataset file in the form OUT's name chooses: XML when its "
        "extension, lower-cased, is \".xml\", binary otherwise. Records, parameters, "
        "properties and logged changes are kept.");
    sub->add_option("IN", in_, "The dataset file to read")->required();
    sub->add_option("OUT", out_, "The dataset file to write")->required();
    return sub;
  }

  int Run() override {
    OpenedDataset opened(in_);
    SaveDataset(opened.DataSet(), out_, /*mergeChanges=*/false);
    return 0;
  }

 private:
  std::string in_;
  std::string out_;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace cdstool
