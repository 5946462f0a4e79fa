// cdstool convert IN OUT [--force]

#include "commands/Command.h"
#include "files/DatasetIo.h"

namespace cdstool {

namespace {

// Loads a dataset from one file and saves it to another, leaving the choice of form to the
// output's name. Register binds the arguments to the members that Run reads. Run checks the output
// against the input before it opens the dataset, so a refusal comes before the costly read, and
// saves without merging so that the change log survives.
class ConvertCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "convert",
        "Rewrites a dataset file in the form OUT's name chooses: XML when its "
        "extension, lower-cased, is \".xml\", binary otherwise. Records, parameters, "
        "properties and logged changes are kept.");
    sub->add_option("IN", in_, "The dataset file to read (- reads standard input)")->required();
    sub->add_option("OUT", out_, "The dataset file to write (- writes standard output)")
        ->required();
    sub->add_flag("--force", force_, "Replace OUT when it exists");
    return sub;
  }

  int Run() override {
    InputFile in(in_);
    OutputFile out(out_);
    out.Check(in, force_);
    failureFile_.Set(in);
    OpenedDataset opened(in.Path());
    out.Save(opened.DataSet(), /*mergeChanges=*/false);
    return 0;
  }

 private:
  std::string in_;
  std::string out_;
  bool force_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace cdstool
