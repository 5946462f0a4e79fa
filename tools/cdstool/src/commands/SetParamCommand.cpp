// cdstool set-param FILE NAME=VALUE...

#include "ToolError.h"
#include "commands/Command.h"
#include "files/DatasetIo.h"
#include "text/ParamText.h"
#include "text/Progress.h"

namespace cdstool {

namespace {

// Sets or removes parameters of the dataset as a whole. Run converts all names and values first,
// then opens the file, applies them in command-line order and saves once. Unlike set-field, it has
// no list of known names.
class SetParamCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub =
        app.add_subcommand("set-param",
                           "Sets dataset-level parameters, such as DISABLE_EDITS=true; NAME= (an "
                           "empty value) removes one. Records and logged changes are kept.");
    sub->add_option("FILE", file_, "The dataset file, rewritten in its own form")->required();
    sub->add_option("NAME=VALUE", assignments_,
                    "true/false, a number, or text; an empty value removes the parameter")
        ->required();
    return sub;
  }

  int Run() override {
    // Everything is checked before the file is opened, so a bad argument
    // changes nothing.
    std::vector<std::pair<core::String, ParamValue>> changes;
    for (const std::string& assignment : assignments_) {
      std::string name;
      std::string value;
      SplitAssignment(assignment, name, value);
      core::String cp950Name;
      // Names are converted strictly: one that does not fit is refused, not stored with a
      // substitute character.
      if (!core::TryFromUtf8(name, cp950Name)) {
        throw UsageError("the parameter name \"" + name +
                         "\" has a character that code page 950 "
                         "cannot hold");
      }
      // The type follows from the text alone, as no rule is tied to a name. An empty text gives
      // the value that removes the parameter.
      changes.emplace_back(cp950Name, ParseParamValue(value));
    }
    failureFile_.Set(file_, file_);
    Progress progress("set-param", 0);
    // There is no measured progress for a rewrite, so the total is 0 and only a waiting message is
    // shown.
    progress.Waiting("set-param: rewriting the file");
    ChangedDataset changed(file_);
    for (const auto& [name, value] : changes) changed.DataSet().SetOptionalParam(name, value);
    // One save covers all assignments, so the file is not rewritten for each of them.
    changed.Save();
    return 0;
  }

 private:
  std::string file_;
  std::vector<std::string> assignments_;
};

}  // namespace

std::unique_ptr<Command> MakeSetParamCommand() { return std::make_unique<SetParamCommand>(); }

}  // namespace cdstool
