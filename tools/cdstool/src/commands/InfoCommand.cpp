// cdstool info FILE [--json]

#include <cstdio>

#include "commands/Command.h"
#include "csv/DatasetCells.h"
#include "files/DatasetIo.h"
#include "text/JsonText.h"
#include "text/ParamText.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// Collects the flags in a fixed order, so output is stable between runs. Both report forms use it:
// text joins the names through FlagsText, while JSON writes them as an array.
std::vector<std::string> FieldFlags(const data::TFieldDef& def) {
  std::vector<std::string> flags;
  if (def.Required) flags.emplace_back("required");
  if (def.ReadOnly) flags.emplace_back("readonly");
  if (def.Hidden) flags.emplace_back("hidden");
  return flags;
}

// Returns "-" for a field without flags, so the text line always has something after "flags:".
std::string FlagsText(const std::vector<std::string>& flags) {
  std::string text;
  for (const std::string& flag : flags) {
    if (!text.empty()) text += ' ';
    text += flag;
  }
  return text.empty() ? "-" : text;
}

// Joins the properties as name=value with single spaces. The result is empty when the field has
// none, and Text then leaves out the whole "properties:" part.
std::string FieldProperties(const data::TClientDataSet& dataSet, int field) {
  std::string text;
  for (const core::String& name : dataSet.FieldPropertyNames(field)) {
    if (!text.empty()) text += ' ';
    text += Utf8(name) + "=" + ParamValueText(dataSet.GetFieldProperty(field, name));
  }
  return text;
}

// Writes the entries in the order given and does not merge equal names. Names and values go
// through the JSON helpers, so callers pass them unquoted.
std::string JsonObject(const std::vector<std::pair<std::string, ParamValue>>& entries) {
  std::string text = "{";
  for (const auto& [name, value] : entries) {
    // The opening brace already makes the size 1, so a comma is added only from the second entry
    // on. No entries give "{}".
    if (text.size() > 1) text += ',';
    text += JsonString(name) + ":" + JsonValue(value);
  }
  return text + "}";
}

// Prints a description of a dataset file as text or as one JSON object. Run opens the dataset, and
// Text or Json builds the full report as a string from the same sources: DatasetColumns for names
// and types, the field definitions for flags, and the dataset for properties and parameters. A
// fact added to one form has to be added to the other by hand.
class InfoCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "info",
        "Shows a dataset file's form, size, record count, logged changes, fields with "
        "their flags and properties, and parameters.");
    sub->add_option("FILE", file_, "The dataset file (- reads standard input)")->required();
    sub->add_flag("--json", json_, "Print it as one JSON object");
    return sub;
  }

  int Run() override {
    InputFile in(file_);
    failureFile_.Set(in);
    OpenedDataset opened(in.Path());
    // The report is complete before it is written, so an error while it is being built leaves no
    // partial output, which matters most for JSON.
    WriteStandardOutput(json_ ? Json(in, opened) : Text(in, opened));
    return 0;
  }

 private:
  static std::string Text(const InputFile& in, OpenedDataset& opened) {
    data::TClientDataSet& dataSet = opened.DataSet();
    // The loop below uses one index for both this list and the dataset's fields, so the two must
    // be in the same order.
    const std::vector<CsvColumn> columns = DatasetColumns(dataSet);
    std::string out;
    out += "file: " + in.Name() + "\n";
    out += std::string("form: ") + (dataSet.LoadedPacketIsXml() ? "XML" : "binary") + "\n";
    out += "size: " + std::to_string(opened.FileSize()) + " bytes\n";
    out += "records: " + std::to_string(dataSet.RecordCount()) + "\n";
    out += "changes: " + std::to_string(dataSet.ChangeCount()) + "\n";
    out += "fields: " + std::to_string(columns.size()) + "\n";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int field = static_cast<int>(i);
      const data::TFieldDef& def = dataSet.FieldDefs().Items(field);
      // Fields are numbered from 1 for the reader, while the dataset's own index starts at 0:
      // field 0 is printed as "1.".
      out += "  " + std::to_string(i + 1) + ". " + columns[i].utf8Name + " " +
             ColumnTypeName(columns[i].type, columns[i].size) +
             " flags: " + FlagsText(FieldFlags(def));
      const std::string properties = FieldProperties(dataSet, field);
      // The label is printed only when there is something to follow it, unlike the flags, which
      // show "-".
      if (!properties.empty()) out += " properties: " + properties;
      out += "\n";
    }
    const std::vector<core::String> params = dataSet.OptionalParamNames();
    out += "parameters: " + std::to_string(params.size()) + "\n";
    for (const core::String& name : params) {
      out += "  " + Utf8(name) + "=" + ParamValueText(dataSet.GetOptionalParam(name)) + "\n";
    }
    return out;
  }

  static std::string Json(const InputFile& in, OpenedDataset& opened) {
    data::TClientDataSet& dataSet = opened.DataSet();
    const std::vector<CsvColumn> columns = DatasetColumns(dataSet);
    // The object is put together by hand. Text goes through JsonString for its quotes and escapes,
    // while sizes and counts are appended bare and so become JSON numbers.
    std::string out = "{\"file\":" + JsonString(in.Name());
    out += std::string(",\"form\":") + (dataSet.LoadedPacketIsXml() ? "\"XML\"" : "\"binary\"");
    out += ",\"size\":" + std::to_string(opened.FileSize());
    out += ",\"records\":" + std::to_string(dataSet.RecordCount());
    out += ",\"changes\":" + std::to_string(dataSet.ChangeCount());
    out += ",\"fields\":[";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int field = static_cast<int>(i);
      // The separator goes before every field but the first, so a dataset without fields gives
      // "[]".
      if (i > 0) out += ',';
      out += "{\"name\":" + JsonString(columns[i].utf8Name) +
             ",\"type\":" + JsonString(ColumnTypeName(columns[i].type, columns[i].size)) +
             ",\"flags\":[";
      const std::vector<std::string> flags = FieldFlags(dataSet.FieldDefs().Items(field));
      for (std::size_t f = 0; f < flags.size(); ++f) {
        if (f > 0) out += ',';
        out += JsonString(flags[f]);
      }
      // A vector of pairs keeps the order in which the dataset lists the names, which a map would
      // replace with its own.
      std::vector<std::pair<std::string, ParamValue>> properties;
      for (const core::String& name : dataSet.FieldPropertyNames(field)) {
        properties.emplace_back(Utf8(name), dataSet.GetFieldProperty(field, name));
      }
      // The leading bracket closes the flags array opened above, and the final brace closes this
      // field.
      out += "],\"properties\":" + JsonObject(properties) + "}";
    }
    std::vector<std::pair<std::string, ParamValue>> params;
    for (const core::String& name : dataSet.OptionalParamNames()) {
      params.emplace_back(Utf8(name), dataSet.GetOptionalParam(name));
    }
    // Closes the fields array, adds the parameters and ends the outer object with a newline.
    out += "],\"parameters\":" + JsonObject(params) + "}\n";
    return out;
  }

  std::string file_;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() { return std::make_unique<InfoCommand>(); }

}  // namespace cdstool
