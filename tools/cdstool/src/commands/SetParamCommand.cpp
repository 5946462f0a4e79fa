// cdstool set-param FILE NAME=VALUE...

#include "ToolError.h"
#include "commands/ChangeCommand.h"
#include "text/ParamText.h"

namespace cdstool {

namespace {

// Unlike set-field, this command has no table of known names: a name that converts to code page
// 950 is accepted, and its value takes whatever kind ParseParamValue finds.
class SetParamCommand : public ChangeCommand {
 public:
  SetParamCommand() : ChangeCommand("set-param") {}

  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub =
        app.add_subcommand("set-param",
                           "Sets dataset-level parameters, such as DISABLE_EDITS=true; NAME= (an "
                           "empty value) removes one. Records and logged changes are kept.");
    AddFile(sub);
    sub->add_option("NAME=VALUE", assignments_,
                    "true/false, a number, or text; an empty value removes the parameter")
        ->required();
    return sub;
  }

 private:
  // Fills changes_ for Change, so it must run before it. A name that does not convert throws here,
  // before Change has set any parameter.
  void CheckArguments() override {
    for (const std::string& assignment : assignments_) {
      std::string name;
      std::string value;
      SplitAssignment(assignment, name, value);
      core::String cp950Name;
      if (!core::TryFromUtf8(name, cp950Name)) {
        throw UsageError("the parameter name \"" + name +
                         "\" has a character that code page 950 "
                         "cannot hold");
      }
      changes_.emplace_back(cp950Name, ParseParamValue(value));
    }
  }

  bool Change(data::TClientDataSet& dataSet) override {
    // Applied in command-line order, so of two assignments to one name the later is set last.
    // Empty values take this same path.
    for (const auto& [name, value] : changes_) dataSet.SetOptionalParam(name, value);
    return true;
  }

  std::vector<std::string> assignments_;
  std::vector<std::pair<core::String, ParamValue>> changes_;
};

}  // namespace

std::unique_ptr<Command> MakeSetParamCommand() { return std::make_unique<SetParamCommand>(); }

}  // namespace cdstool
