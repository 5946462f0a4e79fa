/*
 * Builds dataset files through a real TClientDataSet, looks at files and rows from outside, and
 * implements the link that logs announcements. A test typically writes a packet, opens it with a
 * fresh dataset, and compares columns or logged events. The link can also act as an editor that
 * hands over its text when asked.
 */
#include "DataTestSupport.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "data/EngineLibrary.h"
#include "data/TField.h"

namespace datatest {

std::vector<FieldDesc> DefaultSchema() {
  return {{"t1", data::TFieldType::ftInteger}, {"name", data::TFieldType::ftString, 20}};
}

Rows DefaultRows() { return {{"3", "c"}, {"1", "a"}, {"2", "b"}}; }

void WritePacket(const core::String& path, const std::vector<FieldDesc>& fields, const Rows& rows,
                 const std::vector<std::string>& params) {
  data::TClientDataSet maker(nullptr);
  maker.SetName("Maker");
  // The definitions have to be in place before CreateDataSet builds the fields from them.
  for (const FieldDesc& desc : fields) maker.FieldDefs().Add(desc.name, desc.type, desc.size);
  maker.CreateDataSet();
  for (const auto& row : rows) {
    maker.Append();
    // Cell i goes to field i, so a row follows the order of the definitions.
    for (std::size_t i = 0; i < row.size(); ++i) maker.Fields(static_cast<int>(i)).SetText(row[i]);
    maker.Post();
  }
  // Without the merge the appended rows would count as logged changes, and tests that expect
  // ChangeCount 0 after loading would fail.
  maker.MergeChangeLog();
  for (const std::string& name : params) {
    data::TClientDataSet::ParamValue value;
    value.kind = data::TClientDataSet::ParamValue::kInteger;
    value.integer = 1;
    maker.SetOptionalParam(name, value);
  }
  maker.SaveToFile(path);
  maker.Close();  // no file name: nothing else is written
}

void WriteDefaultPacket(const core::String& path) {
  WritePacket(path, DefaultSchema(), DefaultRows());
}

std::string ReadText(const core::String& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream out;
  // A missing file yields no characters, so the result stays empty.
  out << in.rdbuf();
  return out.str();
}

bool Exists(const core::String& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

void WriteText(const core::String& path, const std::string& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::unique_ptr<data::TClientDataSet> NewDataSet(const core::String& fileName) {
  auto dataSet = std::make_unique<data::TClientDataSet>(nullptr);
  dataSet->SetName("ClientDataSet1");
  dataSet->IndexDefs().Add("ClientDataSet1Index1", "t1");
  dataSet->SetFileName(fileName);
  return dataSet;
}

std::vector<std::string> Column(const data::TDataSet& dataSet, const std::string& field) {
  std::vector<std::string> texts;
  const data::TField& f = dataSet.FieldByName(field);
  for (int row = 0; row < dataSet.ViewRowCount(); ++row) {
    // Reads by view row, so the dataset's current record does not move.
    texts.push_back(f.DisplayTextAt(row).bytes());
  }
  return texts;
}

void UseBuiltEngine() { data::SetEngineLibraryPathOverride(CDS_ENGINE_LIBRARY); }

void RecordingLink::ActiveChanged() {
  events.push_back(Active() ? "active" : "inactive");
  // Captures the file at the moment of the announcement, which lets a test tell whether the save
  // came before or after it.
  if (!Active() && !watchFile.empty()) fileAtInactive = ReadText(watchFile);
}

void RecordingLink::RecordChanged(data::TField* field) {
  events.push_back(field != nullptr ? "record " + field->FieldName().bytes() : "record");
}

void RecordingLink::UpdateData() {
  events.push_back("update");
  if (pendingField != nullptr) {
    data::TField* field = pendingField;
    // Cleared before SetText, which may throw, so a refused text is handed over once and not again
    // at the next update.
    pendingField = nullptr;
    field->SetText(pendingText);
  }
}

}  // namespace datatest
