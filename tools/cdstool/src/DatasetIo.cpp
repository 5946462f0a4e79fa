#include "DatasetIo.h"

#include "core/Files.h"

namespace cdstool {

namespace {

using data::TFieldType;

core::String DatasetPath(const std::string& systemPath) { return core::FromSystemPath(systemPath); }

}  // namespace

std::string Utf8(const core::String& text) { return core::ToUtf8(text); }

OpenedDataset::OpenedDataset(const std::string& path) {
  const core::Bytes bytes = core::ReadWholeFile(DatasetPath(path));
  fileSize_ = bytes.size();
  // The engine tells the forms apart by their first bytes, so the copy's
  // name does not matter; it is never saved.
  const std::string copy = folder_.PathOf("copy.cds");
  core::ReplaceFile(DatasetPath(copy), bytes);
  dataSet_ = NewDataset(path);
  dataSet_->SetFileName(DatasetPath(copy));
  dataSet_->Open();
  dataSet_->SetFileName(core::String());
}

OpenedDataset::~OpenedDataset() = default;

std::unique_ptr<data::TClientDataSet> NewDataset(const std::string& path) {
  auto dataSet = std::make_unique<data::TClientDataSet>(nullptr);
  const std::size_t slash = path.rfind('/');
  dataSet->SetName(DatasetPath(slash == std::string::npos ? path : path.substr(slash + 1)));
  return dataSet;
}

std::unique_ptr<data::TClientDataSet> CreateDataset(const std::vector<CsvColumn>& columns,
                                                    const std::string& path) {
  std::unique_ptr<data::TClientDataSet> dataSet = NewDataset(path);
  for (const CsvColumn& column : columns) {
    dataSet->FieldDefs().Add(column.name, column.type, column.size);
  }
  dataSet->CreateDataSet();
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
    columns.push_back(std::move(column));
  }
  return columns;
}

void ReadField(const data::TField& field, CellValue& out) {
  data::FieldValue value = field.AsValue();
  switch (value.kind) {
    case data::FieldValue::kNull:
      out.kind = CellValue::kNull;
      return;
    case data::FieldValue::kInt:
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
  for (std::size_t i = 0; i < values.size(); ++i) {
    WriteField(dataSet.Fields(static_cast<int>(i)), values[i]);
  }
  dataSet.Post();
}

}  // namespace cdstool
