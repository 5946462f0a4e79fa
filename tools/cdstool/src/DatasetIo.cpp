/*
 * Moves datasets between files, the data layer and the tool's own CsvColumn and CellValue forms.
 * Reading starts with OpenedDataset, which binds a dataset to its file in read-only mode;
 * ChangedDataset puts a lock around one and writes back only on Save. A new file takes the
 * opposite path: CreateDataset, AppendRecord for the rows, then SaveDataset. ReadField and
 * WriteField mirror each other, so a change to one value kind has to be made in both.
 */
#include "DatasetIo.h"

#include "core/Exceptions.h"
#include "core/Files.h"
#include "core/Messages.h"

namespace cdstool {

namespace {

using data::TFieldType;

// The field property that keeps a column's text form (Schema.h).
const core::String kTextFormProperty("csvtext");

// Paths pass to the data layer as the system's bytes, never re-encoded.
core::String DatasetPath(const std::string& systemPath) { return core::String(systemPath); }

}  // namespace

std::string Utf8(const core::String& text) { return core::ToUtf8(text); }

OpenedDataset::OpenedDataset(const std::string& path) : dataSet_(NewDataset(path)) {
  // The dataset takes a missing file for no data; a tool asked to read a
  // file says that it cannot.
  if (!core::IsRegularFile(DatasetPath(path))) {
    throw core::EFOpenError(core::Format(core::messages::kCannotOpenFile,
                                         core::PathForMessage(DatasetPath(path)).c_str()));
  }
  // Set before the name and the open, so the file is already protected if Open throws and the
  // dataset is destroyed.
  dataSet_->SetReadOnlyFile(true);
  dataSet_->SetFileName(DatasetPath(path));
  dataSet_->Open();
}

OpenedDataset::~OpenedDataset() = default;

// Members are built in declaration order, so the lock is held before the file is read and,
// destruction running in reverse, released only after the dataset is gone. Declaring opened_
// before lock_ would let another writer in between.
ChangedDataset::ChangedDataset(const std::string& path)
    : path_(path), lock_(DatasetPath(path)), opened_(path) {}

void ChangedDataset::Save() { SaveDataset(DataSet(), path_, /*mergeChanges=*/false); }

std::unique_ptr<data::TClientDataSet> NewDataset(const std::string& path) {
  auto dataSet = std::make_unique<data::TClientDataSet>(nullptr);
  // In "out/x.cds" the slash is at 3, so the name starts at 4: "x.cds". A path without a slash is
  // used whole.
  const std::size_t slash = path.rfind('/');
  // The name is shown in messages, so it is text, not the path's bytes.
  dataSet->SetName(core::PathForMessage(
      DatasetPath(slash == std::string::npos ? path : path.substr(slash + 1))));
  return dataSet;
}

std::unique_ptr<data::TClientDataSet> CreateDataset(const std::vector<CsvColumn>& columns,
                                                    const std::string& path) {
  std::unique_ptr<data::TClientDataSet> dataSet = NewDataset(path);
  for (const CsvColumn& column : columns) {
    dataSet->FieldDefs().Add(column.name, column.type, column.size);
  }
  dataSet->CreateDataSet();
  // Properties are set by field index, so the fields must exist first, in the order of `columns`.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].textForm.empty()) continue;
    data::TClientDataSet::ParamValue form;
    form.kind = data::TClientDataSet::ParamValue::kText;
    form.text = core::String(columns[i].textForm);
    dataSet->SetFieldProperty(static_cast<int>(i), kTextFormProperty, form);
  }
  return dataSet;
}

void SaveDataset(data::TClientDataSet& dataSet, const std::string& path, bool mergeChanges) {
  if (mergeChanges) dataSet.MergeChangeLog();
  dataSet.SaveToFile(DatasetPath(path));
}

std::vector<CsvColumn> DatasetColumns(const data::TClientDataSet& dataSet) {
  std::vector<CsvColumn> columns;
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const data::TField& field = dataSet.Fields(i);
    CsvColumn column;
    column.name = field.FieldName();
    column.utf8Name = Utf8(field.FieldName());
    column.type = field.DataType();
    column.size = field.Size();
    const data::TClientDataSet::ParamValue form = dataSet.GetFieldProperty(i, kTextFormProperty);
    // The property is read from a file, so a form that does not fit the column's type is ignored
    // and textForm stays empty.
    if (form.kind == data::TClientDataSet::ParamValue::kText &&
        IsTextForm(column.type, form.text.view())) {
      column.textForm = std::string(form.text.view());
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

// Sets the kind and its matching member only; the others keep their old contents when `out` is
// reused, so look at the kind first.
void ReadField(const data::TField& field, CellValue& out) {
  data::FieldValue value = field.AsValue();
  switch (value.kind) {
    case data::FieldValue::kNull:
      out.kind = CellValue::kNull;
      return;
    case data::FieldValue::kInt:
      // Booleans arrive as integers, and only the field's type tells them apart: 1 is true in an
      // ftBoolean field, the number 1 elsewhere.
      if (field.DataType() == TFieldType::ftBoolean) {
        out.kind = CellValue::kBoolean;
        out.boolean = value.i != 0;
      } else {
        out.kind = CellValue::kInteger;
        out.integer = value.i;
      }
      return;
    case data::FieldValue::kDouble:
      out.kind = CellValue::kFloat;
      out.real = value.d;
      return;
    case data::FieldValue::kBytes:
      out.kind = CellValue::kBytes;
      out.bytes = std::move(value.bytes);
      return;
  }
}

void WriteField(data::TField& field, const CellValue& value) {
  switch (value.kind) {
    case CellValue::kNull:
      field.SetAsValue(data::FieldValue::Null());
      return;
    case CellValue::kInteger:
      field.SetAsValue(data::FieldValue::Int(value.integer));
      return;
    case CellValue::kFloat:
      field.SetAsValue(data::FieldValue::Double(value.real));
      return;
    case CellValue::kBoolean:
      field.SetAsValue(data::FieldValue::Int(value.boolean ? 1 : 0));
      return;
    case CellValue::kBytes:
      field.SetAsValue(data::FieldValue::Bytes(value.bytes));
      return;
  }
}

void AppendRecord(data::TClientDataSet& dataSet, const std::vector<CellValue>& values) {
  dataSet.Append();
  // Each position is used as a field index, so `values` must not be longer than the field list.
  for (std::size_t i = 0; i < values.size(); ++i) {
    WriteField(dataSet.Fields(static_cast<int>(i)), values[i]);
  }
  dataSet.Post();
}

}  // namespace cdstool
