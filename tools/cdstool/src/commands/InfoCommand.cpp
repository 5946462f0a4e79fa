// cdstool info FILE

#include <cstdio>

#include "../Command.h"
#include "../DatasetIo.h"
#include "../ParamText.h"

namespace cdstool {

namespace {

std::string FieldFlags(const data::TFieldDef& def) {
  std::string flags;
  if (def.Required) flags += " required";
  if (def.ReadOnly) flags += " readonly";
  if (def.Hidden) flags += " hidden";
  return flags.empty() ? "-" : flags.substr(1);
}

std::string FieldProperties(const data::TClientDataSet& dataSet, int field) {
  std::string text;
  for (const core::String& name : dataSet.FieldPropertyNames(field)) {
    if (!text.empty()) text += ' ';
    text += Utf8(name) + "=" + ParamValueText(dataSet.GetFieldProperty(field, name));
  }
  return text;
}

class InfoCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "info",
        "Shows a dataset file's form, size, record count, logged changes, fields with "
        "their flags and properties, and parameters.");
    sub->add_option("FILE", file_, "The dataset file")->required();
    return sub;
  }

  int Run() override {
    OpenedDataset opened(file_);
    data::TClientDataSet& dataSet = opened.DataSet();
    const std::vector<CsvColumn> columns = DatasetColumns(dataSet);
    std::string out;
    out += "file: " + file_ + "\n";
    out += std::string("form: ") + (dataSet.LoadedPacketIsXml() ? "XML" : "binary") + "\n";
    out += "size: " + std::to_string(opened.FileSize()) + " bytes\n";
    out += "records: " + std::to_string(dataSet.RecordCount()) + "\n";
    out += "changes: " + std::to_string(dataSet.ChangeCount()) + "\n";
    out += "fields: " + std::to_string(columns.size()) + "\n";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int field = static_cast<int>(i);
      const data::TFieldDef& def = dataSet.FieldDefs().Items(field);
      out += "  " + std::to_string(i + 1) + ". " + columns[i].utf8Name + " " +
             ColumnTypeName(columns[i].type, columns[i].size) + " flags: " + FieldFlags(def);
      const std::string properties = FieldProperties(dataSet, field);
      if (!properties.empty()) out += " properties: " + properties;
      out += "\n";
    }
    const std::vector<core::String> params = dataSet.OptionalParamNames();
    out += "parameters: " + std::to_string(params.size()) + "\n";
    for (const core::String& name : params) {
      out += "  " + Utf8(name) + "=" + ParamValueText(dataSet.GetOptionalParam(name)) + "\n";
    }
    std::fputs(out.c_str(), stdout);
    return 0;
  }

 private:
  std::string file_;
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() { return std::make_unique<InfoCommand>(); }

}  // namespace cdstool
