// cdstool verify FILE [--json]

#include "ToolError.h"
#include "commands/Command.h"
#include "core/Exceptions.h"
#include "csv/DatasetCells.h"
#include "files/DatasetIo.h"
#include "text/JsonText.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

class VerifyCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "verify",
        "Checks that a file holds a valid data packet: prints \"ok\" and exits 0, or "
        "prints the engine's error text and exits 1.");
    sub->add_option("FILE", file_, "The dataset file (- reads standard input)")->required();
    sub->add_flag("--json", json_,
                  "Print the outcome as one JSON object: {\"file\":...,\"ok\":true}, or "
                  "\"ok\":false with the \"error\"");
    return sub;
  }

  int Run() override {
    InputFile in(file_);
    failureFile_.Set(in);
    if (!json_) {
      Check(in);
      WriteStandardOutput("ok\n");
      return 0;
    }
    const std::string head = "{\"file\":" + JsonString(in.Name()) + ",\"ok\":";
    try {
      Check(in);
    } catch (const core::Exception& e) {
      const std::string message = failureFile_.About(
          Utf8(e.Message()), dynamic_cast<const core::EFOpenError*>(&e) != nullptr, false);
      WriteStandardOutput(head + "false,\"error\":" + JsonString(message) + "}\n");
      throw ToolError(message);
    }
    WriteStandardOutput(head + "true}\n");
    return 0;
  }

 private:
  static void Check(InputFile& in) {
    OpenedDataset opened(in.Path());
    // Every value is read once, so nothing the load left unchecked escapes.
    data::TClientDataSet& dataSet = opened.DataSet();
    CellValue value;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      for (int i = 0; i < dataSet.FieldCount(); ++i) ReadField(dataSet.Fields(i), value);
    }
  }

  std::string file_;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeVerifyCommand() { return std::make_unique<VerifyCommand>(); }

}  // namespace cdstool
