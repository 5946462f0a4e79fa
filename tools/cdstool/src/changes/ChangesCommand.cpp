// cdstool changes FILE [--csv | --json] [--key NAME]

#include "ToolError.h"
#include "changes/ChangeCommands.h"
#include "changes/RecordValues.h"
#include "commands/DatasetCommand.h"
#include "csv/CellValue.h"
#include "csv/CsvWriter.h"
#include "csv/DatasetCells.h"
#include "files/OutputFile.h"
#include "text/JsonText.h"
#include "text/Progress.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

using Change = data::TClientDataSet::LoggedChange;

const char* KindName(Change::Kind kind) {
  switch (kind) {
    case Change::kInsert:
      return "inserted";
    case Change::kModify:
      return "modified";
    case Change::kDelete:
      return "deleted";
  }
  // Reached only for a value outside the three kinds above; the switch has no default of its own.
  return "?";
}

// One field of a change as it is shown: every field of an insertion or a
// deletion, the changed ones of a modification.
struct ShownField {
  // Index into the dataset's columns, which a change's before and after values share.
  std::size_t field;
  const data::FieldValue* before;  // null pointer: no such side
  const data::FieldValue* after;
};

// An empty before or after list means that the change has no such side. An insertion thus gives
// every field with a null before pointer, and a deletion every field with a null after pointer.
// The pointers lead into the change itself, so the change must outlive the result.
std::vector<ShownField> ShownFields(const Change& change, std::size_t fields) {
  std::vector<ShownField> shown;
  for (std::size_t f = 0; f < fields; ++f) {
    const data::FieldValue* before = change.before.empty() ? nullptr : &change.before[f];
    const data::FieldValue* after = change.after.empty() ? nullptr : &change.after[f];
    // Only a field with both sides can be left out as unchanged, so a null value in an inserted or
    // deleted record is still listed.
    if (before != nullptr && after != nullptr && SameValue(*before, *after)) continue;
    shown.push_back({f, before, after});
  }
  return shown;
}

// Run reads the columns, the key's index and the log once, then hands the log to one of three
// const renderers (Text, Csv, Json), each of which builds its whole output as a string. The
// renderers read columns_ and keyField_, so both must be set before any of them is called.
class ChangesCommand : public DatasetCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "changes",
        "Lists the changes a dataset file has logged since its data was last merged, oldest "
        "first: inserted records, modified ones (each changed field, before and after) and "
        "deleted ones (the record as it was), with the record's position in the file's order.");
    AddInput(sub, "FILE", "The dataset file (- reads standard input)");
    CLI::Option* csv = sub->add_flag("--csv", csv_,
                                     "One CSV row per change and field: change, kind, position, "
                                     "key, field, before, after");
    sub->add_flag("--json", json_, "Print them as one JSON object")->excludes(csv);
    sub->add_option("--key", key_, "Show each record's value of this field as its key");
    return sub;
  }

  int Run() override {
    InputPath();
    name_ = Input().Name();
    Progress progress("changes", 0);
    progress.Waiting("changes: reading");
    data::TClientDataSet& dataSet = Dataset().DataSet();
    columns_ = DatasetColumns(dataSet);
    // A name the dataset lacks throws UsageError here, before anything is printed. Without --key,
    // keyField_ stays at -1.
    if (!key_.empty()) keyField_ = KeyField(dataSet, key_, InputGiven());
    const std::vector<Change> log = dataSet.ChangeLog();
    // The parser refuses --json together with --csv, so the order of these tests decides nothing.
    if (json_) {
      WriteStandardOutput(Json(log));
    } else if (csv_) {
      WriteStandardOutput(Csv(log));
    } else {
      // Only the text form has a line of its own for an empty log; CSV then gives its header row
      // alone, and JSON an empty "changes" array.
      WriteStandardOutput(log.empty() ? std::string("no logged changes\n") : Text(log));
    }
    return 0;
  }

 private:
  // The key is taken from the record as the change left it, or as it was for a deletion, so a
  // modification of the key field itself shows the new key. A null pointer means that no key was
  // asked for; a key whose value is null still gives a pointer.
  const data::FieldValue* KeyValue(const Change& change) const {
    if (keyField_ < 0) return nullptr;
    return &(change.after.empty() ? change.before : change.after)[keyField_];
  }

  // One line per change, such as "2. modified at 3 (id=7): name: a → b" for the log's second
  // entry, whose position is 2 counted from zero.
  std::string Text(const std::vector<Change>& log) const {
    std::string out;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const Change& change = log[i];
      out += std::to_string(i + 1) + ". " + KindName(change.kind);
      // Positions count from zero and are shown from one. A negative one means that the record has
      // no place in the order now; for a deletion the kind already says so, and nothing is added.
      if (change.position >= 0) {
        out += " at " + std::to_string(change.position + 1);
      } else if (change.kind != Change::kDelete) {
        out += ", since deleted";
      }
      if (const data::FieldValue* key = KeyValue(change)) {
        out += " (" + columns_[keyField_].utf8Name + "=" +
               ValueText(columns_[keyField_], *key).value_or("null") + ")";
      }
      out += ":";
      if (change.kind == Change::kModify) {
        const std::vector<ShownField> shown = ShownFields(change, columns_.size());
        if (shown.empty()) out += " no field changed";
        for (std::size_t s = 0; s < shown.size(); ++s) {
          const CsvColumn& column = columns_[shown[s].field];
          // Both pointers are followed without a test, which relies on a modification carrying
          // both its before and its after values.
          out += (s > 0 ? "; " : " ") + column.utf8Name + ": " +
                 ValueText(column, *shown[s].before).value_or("null") + " \u2192 " +
                 ValueText(column, *shown[s].after).value_or("null");
        }
      } else {
        out += " " +
               RecordText(columns_, change.kind == Change::kDelete ? change.before : change.after);
      }
      out += "\n";
    }
    return out;
  }

  // The comma goes in before the value is looked at, so the column is kept whatever follows. A
  // missing side and a null value both leave the cell empty.
  void AppendCsvCell(std::string& out, const CsvColumn& column,
                     const data::FieldValue* value) const {
    out += ',';
    if (value == nullptr) return;
    const std::optional<std::string> text = ValueText(column, *value);
    if (text) AppendCsvValue(out, *text, HasEmptyText(column.type));
  }

  // Rows come from the shown fields, so a modification in which no field differs gives no row, yet
  // still uses up its number.
  std::string Csv(const std::vector<Change>& log) const {
    std::string out = "change,kind,position,key,field,before,after";
    AppendCsvRecordEnd(out);
    for (std::size_t i = 0; i < log.size(); ++i) {
      const Change& change = log[i];
      // The first four columns are the same for every row of a change and are built once. A
      // modification that is second in the log, at position 0 and with no key, gives
      // "2,modified,1,"; the comma added in the loop below then ends the empty key cell.
      std::string lead = std::to_string(i + 1) + "," + KindName(change.kind) + ",";
      if (change.position >= 0) lead += std::to_string(change.position + 1);
      if (const data::FieldValue* key = KeyValue(change)) {
        AppendCsvCell(lead, columns_[keyField_], key);
      } else {
        // Holds the place of the empty key column, so that rows without a key still have seven
        // columns.
        lead += ',';
      }
      for (const ShownField& shown : ShownFields(change, columns_.size())) {
        out += lead + ",";
        AppendCsvValue(out, columns_[shown.field].utf8Name, false);
        AppendCsvCell(out, columns_[shown.field], shown.before);
        AppendCsvCell(out, columns_[shown.field], shown.after);
        AppendCsvRecordEnd(out);
      }
    }
    return out;
  }

  // A value as a JSON string (null for a null), with its exact bytes in hex
  // beside it when its text does not read back as it.
  void AddJsonValue(cdstool::Json& object, const std::string& name, const CsvColumn& column,
                    const data::FieldValue& value) const {
    bool exact = true;
    // The flag comes back false only when the text cannot stand for the value. The hex then goes
    // under the same name with a suffix, as in "before" and "before_bytes".
    const std::optional<std::string> text = ValueText(column, value, &exact);
    object[name] = text ? cdstool::Json(*text) : cdstool::Json(nullptr);
    if (!exact) object[name + "_bytes"] = JsonHex(value.bytes);
  }

  // Inside this class the plain name Json finds this method, so the type has to be written
  // cdstool::Json throughout.
  std::string Json(const std::vector<Change>& log) const {
    cdstool::Json out;
    AddJsonName(out, "file", name_);
    cdstool::Json changes = cdstool::Json::array();
    for (const Change& change : log) {
      cdstool::Json entry;
      entry["kind"] = KindName(change.kind);
      // The position is always present, as a number from one or as null, so a reader need not test
      // for the member.
      entry["position"] =
          change.position >= 0 ? cdstool::Json(change.position + 1) : cdstool::Json(nullptr);
      if (const data::FieldValue* key = KeyValue(change)) {
        AddJsonValue(entry, "key", columns_[keyField_], *key);
      }
      cdstool::Json fields = cdstool::Json::array();
      for (const ShownField& shown : ShownFields(change, columns_.size())) {
        cdstool::Json field;
        AddJsonName(field, "name", columns_[shown.field].utf8Name);
        // A side that does not exist leaves its member out, while a null value is written as null;
        // the two can be told apart here, though not in the CSV form.
        if (shown.before) AddJsonValue(field, "before", columns_[shown.field], *shown.before);
        if (shown.after) AddJsonValue(field, "after", columns_[shown.field], *shown.after);
        fields.push_back(std::move(field));
      }
      entry["fields"] = std::move(fields);
      changes.push_back(std::move(entry));
    }
    out["changes"] = std::move(changes);
    return JsonLine(out);
  }

  bool csv_ = false;
  bool json_ = false;
  std::string key_;
  // -1 means no key; KeyValue tests for it before the index is used.
  int keyField_ = -1;
  std::vector<CsvColumn> columns_;
  std::string name_;
};

}  // namespace

std::unique_ptr<Command> MakeChangesCommand() { return std::make_unique<ChangesCommand>(); }

}  // namespace cdstool
