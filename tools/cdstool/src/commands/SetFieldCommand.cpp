// cdstool set-field FILE FIELD KEY=VALUE...

#include "ToolError.h"
#include "commands/ChangeCommand.h"
#include "csv/Schema.h"
#include "text/ParamText.h"

namespace cdstool {

namespace {

// The stored field properties the dataset applies to its fields.
enum class PropertyKind { kText, kWidth, kBoolean };

// One accepted property: the key under which it is stored, and the kind that decides how
// CheckedValue tests its text.
struct PropertyRule {
  const char* key;
  PropertyKind kind;
};

constexpr PropertyRule kProperties[] = {
    {"label", PropertyKind::kText},
    {"width", PropertyKind::kWidth},
    {"visible", PropertyKind::kBoolean},
    {"readonly", PropertyKind::kBoolean},
};

// Turns the text after the equals sign into the value to store, or throws UsageError. Labels take
// a path of their own: they skip ParseParamValue, so a label such as 12 or true stays text.
ParamValue CheckedValue(const PropertyRule& rule, const std::string& text) {
  if (text.empty()) return {};  // removes the property
  if (rule.kind == PropertyKind::kText) {
    ParamValue value;
    value.kind = ParamValue::kText;
    if (!core::TryFromUtf8(text, value.text)) {
      throw UsageError("the label \"" + text + "\" has a character that code page 950 cannot hold");
    }
    return value;
  }
  const ParamValue value = ParseParamValue(text);
  // The spelling is tested on the text itself, in either letter case, so yes or 1 is refused here
  // although a CSV boolean column reads both.
  if (rule.kind == PropertyKind::kBoolean &&
      !(SameFieldName(text, "true") || SameFieldName(text, "false"))) {
    throw UsageError(std::string(rule.key) + " takes true or false, not \"" + text + "\"");
  }
  // The kind is tested before the range, as the integer member counts only for an integer: 1 and
  // 100000 pass, 0 and 100001 do not.
  if (rule.kind == PropertyKind::kWidth &&
      (value.kind != ParamValue::kInteger || value.integer < 1 || value.integer > 100000)) {
    // The dataset applies widths in this range only.
    throw UsageError("width takes a count of characters from 1 to 100000, not \"" + text + "\"");
  }
  return value;
}

class SetFieldCommand : public ChangeCommand {
 public:
  SetFieldCommand() : ChangeCommand("set-field") {}

  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "set-field",
        "Sets a field's stored properties: label=TEXT, width=CHARACTERS, "
        "visible=true|false, readonly=true|false; KEY= (an empty value) removes one.");
    AddFile(sub);
    sub->add_option("FIELD", field_, "The field's name (letter case does not matter)")->required();
    sub->add_option("KEY=VALUE", assignments_, "The properties to set")->required();
    return sub;
  }

 private:
  // Fills changes_ and fieldName_, which Change reads, so it has to run first. The first bad
  // assignment throws, before the field name is looked at.
  void CheckArguments() override {
    for (const std::string& assignment : assignments_) {
      std::string key;
      std::string value;
      SplitAssignment(assignment, key, value);
      const PropertyRule* rule = nullptr;
      for (const PropertyRule& candidate : kProperties) {
        if (SameFieldName(key, candidate.key)) rule = &candidate;
      }
      if (!rule) {
        throw UsageError("unknown property \"" + key +
                         "\" (known: label, width, visible, readonly)");
      }
      // The key is stored in the table's spelling, not the user's: Width=10 becomes width. A
      // repeated key is kept, and since Change applies the list in order, its last value is set
      // last.
      changes_.emplace_back(core::String(rule->key), CheckedValue(*rule, value));
    }
    if (!core::TryFromUtf8(field_, fieldName_)) {
      throw UsageError("the field name \"" + field_ +
                       "\" has a character that code page 950 "
                       "cannot hold");
    }
  }

  bool Change(data::TClientDataSet& dataSet) override {
    // Whether the field exists can be told only here, with the dataset at hand. The messages quote
    // field_, the text as typed, while the lookup takes the converted name.
    const data::TField* field = dataSet.FindField(fieldName_);
    if (!field) throw ToolError(File() + " has no field named \"" + field_ + "\"");
    for (const auto& [key, value] : changes_) dataSet.SetFieldProperty(field->Index(), key, value);
    return true;
  }

  std::string field_;
  std::vector<std::string> assignments_;
  std::vector<std::pair<core::String, ParamValue>> changes_;
  core::String fieldName_;
};

}  // namespace

std::unique_ptr<Command> MakeSetFieldCommand() { return std::make_unique<SetFieldCommand>(); }

}  // namespace cdstool
