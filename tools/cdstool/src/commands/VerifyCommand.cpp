// cdstool verify FILE [--json]

#include "ToolError.h"
#include "commands/DatasetCommand.h"
#include "core/Exceptions.h"
#include "csv/DatasetCells.h"
#include "data/PacketProbe.h"
#include "files/OutputFile.h"
#include "text/JsonText.h"
#include "text/Progress.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// Check reports a bad file only by throwing, and a plain return means the file is good. Run turns
// that into the printed outcome.
class VerifyCommand : public DatasetCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "verify",
        "Checks that a file holds a valid data packet, reading every byte a piece at a "
        "time without holding the records: prints \"ok\" and exits 0, or prints the "
        "engine's error text and exits 1.");
    AddInput(sub, "FILE", "The dataset file (- reads standard input)");
    sub->add_flag("--json", json_,
                  "Print the outcome as one JSON object: {\"file\":...,\"ok\":true}, or "
                  "\"ok\":false with the \"error\"");
    return sub;
  }

  int Run() override {
    if (!json_) {
      // Without --json an exception simply leaves Run, so "ok" is written only after the whole
      // check has passed.
      Check();
      WriteStandardOutput("ok\n");
      return 0;
    }
    Json out;
    AddJsonName(out, "file", Input().Name());
    try {
      Check();
    } catch (const core::Exception& e) {
      // The cast tells About whether the file failed to open or failed later, while its content
      // was read.
      const std::string message = failureFile_.About(
          Utf8(e.Message()), dynamic_cast<const core::EFOpenError*>(&e) != nullptr, false);
      out["ok"] = false;
      out["error"] = message;
      WriteStandardOutput(JsonLine(out));
      // The JSON line goes out first, then the same message is thrown, so the run still ends as a
      // failure.
      throw ToolError(message);
    }
    out["ok"] = true;
    WriteStandardOutput(JsonLine(out));
    return 0;
  }

 private:
  void Check() {
    const core::String path(InputPath());
    Progress progress("verify", 0, Progress::kBytes);
    const bool checked =
        data::CheckPacketFile(path, [&progress](std::uint64_t done, std::uint64_t total) {
          progress.SetTotal(total);
          progress.Update(done);
        });
    // False does not mean a bad file: it means the packet check did not cover this form, and the
    // dataset has to be loaded instead.
    if (checked) return;
    // The XML form is loaded whole, and every value is read once, so that
    // nothing the load left unchecked escapes.
    progress.Waiting("verify: reading");
    data::TClientDataSet& dataSet = Dataset().DataSet();
    CellValue value;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      // The values are not used. The reads are made for the exceptions they may throw, and one
      // CellValue serves them all.
      for (int i = 0; i < dataSet.FieldCount(); ++i) ReadField(dataSet.Fields(i), value);
    }
  }

  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeVerifyCommand() { return std::make_unique<VerifyCommand>(); }

}  // namespace cdstool
