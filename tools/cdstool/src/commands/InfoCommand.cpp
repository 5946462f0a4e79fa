// cdstool info FILE [--json]

#include <cstdio>

#include "commands/DatasetCommand.h"
#include "core/TextRules.h"
#include "csv/Schema.h"
#include "data/PacketProbe.h"
#include "files/OutputFile.h"
#include "text/JsonText.h"
#include "text/ParamText.h"
#include "text/Progress.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// The field the program's 有加索引 orders the records on.
constexpr const char* kIndexField = "t1";

std::vector<std::string> FieldFlags(const data::TFieldDef& def) {
  std::vector<std::string> flags;
  if (def.Required) flags.emplace_back("required");
  if (def.ReadOnly) flags.emplace_back("readonly");
  if (def.Hidden) flags.emplace_back("hidden");
  return flags;
}

std::string Joined(const std::vector<std::string>& words, const char* empty) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text.empty() ? empty : text;
}

std::string PropertiesText(const std::vector<data::NamedParam>& properties) {
  std::vector<std::string> items;
  for (const auto& [name, value] : properties)
    items.push_back(Utf8(name) + "=" + ParamValueText(value));
  return Joined(items, "");
}

Json JsonObjectOf(const std::vector<data::NamedParam>& entries) {
  Json object = Json::object();
  for (const auto& [name, value] : entries) object[Utf8(name)] = JsonValue(value);
  return object;
}

bool HasIndexField(const data::PacketDescription& d) {
  for (const data::DescribedField& field : d.fields) {
    if (core::SameName(field.def.Name.view(), kIndexField)) return true;
  }
  return false;
}

// What an open dataset (the XML form) tells, in the probe's terms.
data::PacketDescription DescriptionOf(OpenedDataset& opened) {
  data::TClientDataSet& dataSet = opened.DataSet();
  data::PacketDescription d;
  d.size = opened.FileSize();
  d.records = static_cast<std::uint64_t>(dataSet.RecordCount());
  d.changes = static_cast<std::uint64_t>(dataSet.ChangeCount());
  for (int f = 0; f < dataSet.FieldDefs().Count(); ++f) {
    data::DescribedField field{dataSet.FieldDefs().Items(f), {}};
    for (const core::String& name : dataSet.FieldPropertyNames(f)) {
      field.properties.emplace_back(name, dataSet.GetFieldProperty(f, name));
    }
    d.fields.push_back(std::move(field));
  }
  for (const core::String& name : dataSet.OptionalParamNames()) {
    d.params.emplace_back(name, dataSet.GetOptionalParam(name));
  }
  return d;
}

class InfoCommand : public DatasetCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "info",
        "Shows a dataset file's form, size, record count, logged changes, fields with "
        "their flags and properties, and parameters, reading only the file's header, "
        "fields and parameters (an XML file is read whole). Says when there is no "
        "field t1, which the program's index command orders on.");
    AddInput(sub, "FILE", "The dataset file (- reads standard input)");
    sub->add_flag("--json", json_, "Print it as one JSON object");
    return sub;
  }

  int Run() override {
    const core::String path(InputPath());
    data::PacketDescription d;
    xml_ = !data::DescribePacketFile(path, d);
    if (xml_) {
      Progress progress("info", 0);
      progress.Waiting("info: reading");
      d = DescriptionOf(Dataset());
    }
    WriteStandardOutput(json_ ? Json(d) : Text(d));
    return 0;
  }

 private:
  std::string Text(const data::PacketDescription& d) {
    std::string out = "file: " + Input().Name() + "\n";
    out += std::string("form: ") + (xml_ ? "XML" : "binary") + "\n";
    out += "size: " + std::to_string(d.size) + " bytes\n";
    out += "records: " + std::to_string(d.records) + "\n";
    out += "changes: " + std::to_string(d.changes) + "\n";
    out += "fields: " + std::to_string(d.fields.size()) + "\n";
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
      const data::TFieldDef& def = d.fields[i].def;
      out += "  " + std::to_string(i + 1) + ". " + Utf8(def.Name) + " " +
             ColumnTypeName(def.DataType, def.Size) + " flags: " + Joined(FieldFlags(def), "-");
      const std::string properties = PropertiesText(d.fields[i].properties);
      if (!properties.empty()) out += " properties: " + properties;
      out += "\n";
    }
    out += "parameters: " + std::to_string(d.params.size()) + "\n";
    for (const auto& [name, value] : d.params) {
      out += "  " + Utf8(name) + "=" + ParamValueText(value) + "\n";
    }
    if (!HasIndexField(d)) {
      out += std::string("note: no field ") + kIndexField +
             ", which the program's 有加索引 orders the records on\n";
    }
    return out;
  }

  std::string Json(const data::PacketDescription& d) {
    cdstool::Json out;
    AddJsonName(out, "file", Input().Name());
    out["form"] = xml_ ? "XML" : "binary";
    out["size"] = d.size;
    out["records"] = d.records;
    out["changes"] = d.changes;
    cdstool::Json fields = cdstool::Json::array();
    for (const data::DescribedField& field : d.fields) {
      fields.push_back({{"name", Utf8(field.def.Name)},
                        {"type", ColumnTypeName(field.def.DataType, field.def.Size)},
                        {"flags", FieldFlags(field.def)},
                        {"properties", JsonObjectOf(field.properties)}});
    }
    out["fields"] = std::move(fields);
    out["parameters"] = JsonObjectOf(d.params);
    out["index_field"] = HasIndexField(d);
    return JsonLine(out);
  }

  bool json_ = false;
  bool xml_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() { return std::make_unique<InfoCommand>(); }

}  // namespace cdstool
