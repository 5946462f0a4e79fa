// cdstool verify FILE

#include <cstdio>

#include "../Command.h"
#include "../DatasetIo.h"

namespace cdstool {

namespace {

class VerifyCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "verify",
        "Checks that a file holds a valid data packet: prints \"ok\" and exits 0, or "
        "prints the engine's error text and exits 1.");
    sub->add_option("FILE", file_, "The dataset file")->required();
    return sub;
  }

  int Run() override {
    OpenedDataset opened(file_);
    // Every value is read once, so nothing the load left unchecked escapes.
    data::TClientDataSet& dataSet = opened.DataSet();
    CellValue value;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      for (int i = 0; i < dataSet.FieldCount(); ++i) ReadField(dataSet.Fields(i), value);
    }
    std::puts("ok");
    return 0;
  }

 private:
  std::string file_;
};

}  // namespace

std::unique_ptr<Command> MakeVerifyCommand() { return std::make_unique<VerifyCommand>(); }

}  // namespace cdstool
