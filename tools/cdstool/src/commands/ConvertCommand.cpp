// cdstool convert IN OUT [--force]

#include <unistd.h>

#include "ToolError.h"
#include "commands/DatasetCommand.h"
#include "files/OutputFile.h"
#include "text/Progress.h"

namespace cdstool {

namespace {

// Copies a dataset from one file form to the other by opening IN whole and saving it under OUT's
// name. Run settles OUT first, both the terminal refusal and the check against IN and --force, and
// opens the dataset after that, so a refused OUT ends the command before the records are read.
class ConvertCommand : public DatasetCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "convert",
        "Rewrites a dataset file in the form OUT's name chooses: XML when its "
        "extension, lower-cased, is \".xml\", binary otherwise. Records, parameters, "
        "properties and logged changes are kept. The binary form is not written to a "
        "terminal unless --force is given.");
    AddInput(sub, "IN", "The dataset file to read (- reads standard input)");
    sub->add_option("OUT", out_, "The dataset file to write (- writes standard output)")
        ->required();
    sub->add_flag("--force", force_,
                  "Replace OUT when it exists; write the binary form to a terminal");
    return sub;
  }

  int Run() override {
    OutputFile out(out_);
    // The name "-" has no .xml extension and so means the binary form. A redirected standard
    // output is not a terminal and passes without --force.
    if (out_ == "-" && !force_ && isatty(STDOUT_FILENO) == 1) {
      throw ToolError(
          "standard output: refusing to write a binary dataset to a terminal (redirect it, "
          "or --force writes it anyway)");
    }
    out.Check(Input(), force_);
    Progress progress("convert", 0);
    progress.Waiting("convert: reading");
    OpenedDataset& opened = Dataset();
    progress.Waiting("convert: writing");
    // Unmerged, so logged changes stay a log in OUT instead of becoming base records.
    out.Save(opened.DataSet(), /*mergeChanges=*/false);
    return 0;
  }

 private:
  std::string out_;
  bool force_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace cdstool
