// cdstool info FILE [--json] [--index-note]

#include <cstdio>

#include "ToolError.h"
#include "commands/DatasetCommand.h"
#include "core/Paths.h"
#include "core/TextRules.h"
#include "csv/DatasetCells.h"
#include "csv/Schema.h"
#include "data/PacketProbe.h"
#include "files/OutputFile.h"
#include "text/JsonText.h"
#include "text/ParamText.h"
#include "text/Progress.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// The field the program's 有加索引 orders the records on, and the file the
// program opens, for which info says when that field is missing.
constexpr const char* kIndexField = "t1";
// Compared with the base name of FILE as typed; a match turns the index note on without
// --index-note.
constexpr const char* kProgramFile = "xxx.cds";

// The flags come in a fixed order, and a field with none gives an empty list: "-" in the text
// form, an empty array in JSON.
std::vector<std::string> FieldFlags(const data::TFieldDef& def) {
  std::vector<std::string> flags;
  if (def.Required) flags.emplace_back("required");
  if (def.ReadOnly) flags.emplace_back("readonly");
  if (def.Hidden) flags.emplace_back("hidden");
  return flags;
}

// Joins with single spaces and gives `empty` when there is nothing to join: required and hidden
// become "required hidden", no flags become "-".
std::string Joined(const std::vector<std::string>& words, const char* empty) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text.empty() ? empty : text;
}

// The text form a field keeps in its "csvtext" property, when it has one
// its type can take.
std::string TextFormOf(const data::DescribedField& field) {
  // A property of the right name but of another kind, or with a text the field's type does not
  // take, is passed over. The result is then empty, and PropertiesText lists that property like
  // any other.
  for (const auto& [name, value] : field.properties) {
    if (name.view() == kTextFormProperty && value.kind == ParamValue::kText &&
        IsTextForm(field.def.DataType, value.text.view())) {
      return std::string(value.text.view());
    }
  }
  return {};
}

// The type as --schema takes it: "datetime(T)", "boolean(yes/no)".
std::string TypeText(const data::DescribedField& field) {
  // Goes through a CsvColumn so that the type is spelled by ColumnTypeText, with the text form
  // included.
  CsvColumn column;
  column.type = field.def.DataType;
  column.size = field.def.Size;
  column.textForm = TextFormOf(field);
  return ColumnTypeText(column);
}

// The properties but the text form, which the type shows.
std::string PropertiesText(const data::DescribedField& field) {
  // Left out when TypeText shows it, so that a text form appears once, and a "csvtext" that was
  // not accepted is still seen.
  const bool formShown = !TextFormOf(field).empty();
  std::vector<std::string> items;
  for (const auto& [name, value] : field.properties) {
    if (formShown && name.view() == kTextFormProperty) continue;
    items.push_back(Utf8(name) + "=" + ParamValueText(value));
  }
  return Joined(items, "");
}

// Entries whose names have text under `key`, as {"name":value}; those
// whose names have none (code page 950 bytes that do not come back through
// UTF-8) under `key`_bytes, as [{"name_bytes":"fffe","value":value}], so
// that every entry is there and none takes another's name.
void AddJsonEntries(Json& out, const std::string& key,
                    const std::vector<data::NamedParam>& entries) {
  Json named = Json::object();
  Json unnamed = Json::array();
  for (const auto& [name, value] : entries) {
    if (Cp950RoundTrips(name.view())) {
      named[Utf8(name)] = JsonValue(value);
    } else {
      unnamed.push_back({{"name_bytes", JsonHex(name.view())}, {"value", JsonValue(value)}});
    }
  }
  // The object under `key` is written even when it is empty, so readers can rely on it; the
  // "_bytes" array, such as parameters_bytes, appears when at least one name needs it.
  out[key] = std::move(named);
  if (!unnamed.empty()) out[key + "_bytes"] = std::move(unnamed);
}

bool HasIndexField(const data::PacketDescription& d) {
  for (const data::DescribedField& field : d.fields) {
    if (core::SameName(field.def.Name.view(), kIndexField)) return true;
  }
  return false;
}

// What an open dataset (the XML form) tells, in the probe's terms.
data::PacketDescription DescriptionOf(OpenedDataset& opened) {
  // Fills the same structure that DescribePacketFile fills for a binary file, so Text and Json
  // need no case of their own for XML. A new member of the description that they print has to be
  // set here as well.
  data::TClientDataSet& dataSet = opened.DataSet();
  data::PacketDescription d;
  d.size = opened.FileSize();
  d.records = static_cast<std::uint64_t>(dataSet.RecordCount());
  d.changes = static_cast<std::uint64_t>(dataSet.ChangeCount());
  for (int f = 0; f < dataSet.FieldDefs().Count(); ++f) {
    data::DescribedField field{dataSet.FieldDefs().Items(f), {}};
    // Properties are asked for by field index, so f must stay the field's position in FieldDefs.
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

// Describes a dataset file as text or as one JSON object. Describe tries the cheap probe of a
// binary file first and opens the dataset whole when the probe declines; both ways end in a
// PacketDescription, which Text or Json then prints. Describe also sets xml_, which both printers
// read, so it has to run before them.
class InfoCommand : public DatasetCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "info",
        "Shows a dataset file's form, size, record count, logged changes, fields with "
        "their flags and properties, and parameters, reading only the file's header, "
        "fields and parameters (an XML file is read whole).");
    AddInput(sub, "FILE", "The dataset file (- reads standard input)");
    sub->add_flag("--json", json_,
                  "Print it as one JSON object, or {\"file\":...,\"ok\":false,\"error\":...} "
                  "for a file that cannot be read, as verify --json does");
    sub->add_flag("--index-note", indexNote_,
                  "Say when there is no field t1, which the program's 有加索引 orders the "
                  "records on (said without asking for the program's own file, xxx.cds)");
    return sub;
  }

  int Run() override {
    if (!json_) {
      // Describe runs as the argument, so xml_ is set before Text reads it. A failure passes
      // through uncaught and nothing is printed to standard output.
      WriteStandardOutput(Text(Describe()));
      return 0;
    }
    data::PacketDescription d;
    try {
      d = Describe();
    } catch (const core::Exception& e) {
      // The exception's type tells a file that could not be opened from one with bad contents, and
      // About is told which it was.
      const std::string message = failureFile_.About(
          Utf8(e.Message()), dynamic_cast<const core::EFOpenError*>(&e) != nullptr, false);
      // Qualified because inside this class the plain name Json means the member function.
      cdstool::Json out;
      AddJsonName(out, "file", Input().Name());
      out["ok"] = false;
      out["error"] = message;
      WriteStandardOutput(JsonLine(out));
      // The JSON line is already out at this point; throwing still gives the command its failure
      // exit code, with the same message as in the object.
      throw ToolError(message);
    }
    WriteStandardOutput(Json(d));
    return 0;
  }

 private:
  data::PacketDescription Describe() {
    // InputPath, rather than Input().Path(), because it also sets failureFile_, which the catch in
    // Run uses to name the file.
    const core::String path(InputPath());
    data::PacketDescription d;
    // False means that the file is not in the binary form, and it is then read as XML. A damaged
    // file is a failure and not a false only if the probe throws.
    xml_ = !data::DescribePacketFile(path, d);
    if (xml_) {
      Progress progress("info", 0);
      progress.Waiting("info: reading");
      // Replaces d as a whole, so nothing the probe may have left in it remains.
      d = DescriptionOf(Dataset());
    }
    return d;
  }

  // The note matters for the file the program opens, or when asked for.
  bool IndexNoteWanted() const {
    // Uses the name as given, so a stream is judged by "-" and not by the name of its copy.
    return indexNote_ || core::BaseNameOf(InputGiven()) == kProgramFile;
  }

  std::string Text(const data::PacketDescription& d) {
    std::string out = "file: " + Input().Name() + "\n";
    out += std::string("form: ") + (xml_ ? "XML" : "binary") + "\n";
    out += "size: " + std::to_string(d.size) + " bytes\n";
    out += "records: " + std::to_string(d.records) + "\n";
    out += "changes: " + std::to_string(d.changes) + "\n";
    out += "fields: " + std::to_string(d.fields.size()) + "\n";
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
      const data::TFieldDef& def = d.fields[i].def;
      // Fields are numbered from 1, as in "  1. t1 integer flags: -"; the properties part is added
      // when there are some to show.
      out += "  " + std::to_string(i + 1) + ". " + Utf8(def.Name) + " " + TypeText(d.fields[i]) +
             " flags: " + Joined(FieldFlags(def), "-");
      const std::string properties = PropertiesText(d.fields[i]);
      if (!properties.empty()) out += " properties: " + properties;
      out += "\n";
    }
    out += "parameters: " + std::to_string(d.params.size()) + "\n";
    for (const auto& [name, value] : d.params) {
      out += "  " + Utf8(name) + "=" + ParamValueText(value) + "\n";
    }
    // The note needs both: someone to whom it matters and a missing field. The JSON form gives
    // index_field in either case and leaves the judgement to its reader.
    if (IndexNoteWanted() && !HasIndexField(d)) {
      out += std::string("note: no field ") + kIndexField +
             ", which the program's 有加索引 orders the records on\n";
    }
    return out;
  }

  std::string Json(const data::PacketDescription& d) {
    cdstool::Json out;
    AddJsonName(out, "file", Input().Name());
    out["ok"] = true;
    out["form"] = xml_ ? "XML" : "binary";
    out["size"] = d.size;
    out["records"] = d.records;
    out["changes"] = d.changes;
    cdstool::Json fields = cdstool::Json::array();
    for (const data::DescribedField& field : d.fields) {
      cdstool::Json entry;
      // Unlike a property or parameter, a field without a clean text name keeps its place in the
      // array, since its name is a value here and not a key.
      entry["name"] = Utf8(field.def.Name);
      // A name without text is also given by its bytes.
      if (!Cp950RoundTrips(field.def.Name.view()))
        entry["name_bytes"] = JsonHex(field.def.Name.view());
      entry["type"] = TypeText(field);
      entry["flags"] = FieldFlags(field.def);
      AddJsonEntries(entry, "properties", field.properties);
      fields.push_back(std::move(entry));
    }
    out["fields"] = std::move(fields);
    AddJsonEntries(out, "parameters", d.params);
    out["index_field"] = HasIndexField(d);
    return JsonLine(out);
  }

  bool json_ = false;
  bool xml_ = false;
  bool indexNote_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() { return std::make_unique<InfoCommand>(); }

}  // namespace cdstool
