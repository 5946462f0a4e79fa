/*
 * Translates between the tool's columns and cells and a client dataset's fields. CreateDataset
 * turns columns into field definitions and keeps what these cannot hold as field properties, which
 * DatasetColumns reads back by the same names. ReadField and WriteField are the two directions for
 * one value, and AppendRecord uses WriteField for a whole record. Booleans have no kind of their
 * own in a field value: they travel as the integers 0 and 1, and the field's type tells them apart
 * on reading.
 */
#include "csv/DatasetCells.h"

#include "core/Files.h"
#include "core/Paths.h"
#include "text/Utf8Text.h"

#include <utility>

namespace cdstool {

namespace {

using data::TFieldType;

// The field properties that keep a column's text form and its SQLite type
// (Schema.h).
const core::String kTextForm(kTextFormProperty);
const core::String kSqliteTypeProperty("sqltype");

}  // namespace

std::unique_ptr<data::TClientDataSet> NewDataset(const std::string& path) {
  auto dataSet = std::make_unique<data::TClientDataSet>(nullptr);
  // The name is shown in messages, so it is text, not the path's bytes.
  dataSet->SetName(core::PathForMessage(core::String(core::BaseNameOf(path))));
  return dataSet;
}

std::unique_ptr<data::TClientDataSet> CreateDataset(const std::vector<CsvColumn>& columns,
                                                    const std::string& path) {
  std::unique_ptr<data::TClientDataSet> dataSet = NewDataset(path);
  for (const CsvColumn& column : columns) {
    dataSet->FieldDefs().Add(column.name, column.type, column.size);
  }
  // The definitions must all be added before this call creates the fields from them. The
  // properties come after it, addressed by field index, which is the column's position in the
  // vector.
  dataSet->CreateDataSet();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const auto keep = [&](const core::String& property, const std::string& text) {
      // An empty text stores no property, so a column without a text form or SQLite type carries
      // no trace of it.
      if (text.empty()) return;
      data::TClientDataSet::ParamValue value;
      value.kind = data::TClientDataSet::ParamValue::kText;
      value.text = core::String(text);
      dataSet->SetFieldProperty(static_cast<int>(i), property, value);
    };
    keep(kTextForm, columns[i].textForm);
    keep(kSqliteTypeProperty, columns[i].sqliteType);
  }
  return dataSet;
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
    const data::TClientDataSet::ParamValue form = dataSet.GetFieldProperty(i, kTextForm);
    // The stored form is taken only if it is text and fits the field's type. Otherwise textForm
    // stays as the new column has it, and no error is raised.
    if (form.kind == data::TClientDataSet::ParamValue::kText &&
        IsTextForm(column.type, form.text.view())) {
      column.textForm = std::string(form.text.view());
    }
    const data::TClientDataSet::ParamValue sqlite =
        dataSet.GetFieldProperty(i, kSqliteTypeProperty);
    if (sqlite.kind == data::TClientDataSet::ParamValue::kText) {
      column.sqliteType = std::string(sqlite.text.view());
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

// Sets the kind and the one member that belongs to it. When a caller reuses `out`, the other
// members keep values from earlier reads, so the kind must be looked at first.
void ReadField(const data::TField& field, CellValue& out) {
  data::FieldValue value = field.AsValue();
  switch (value.kind) {
    case data::FieldValue::kNull:
      out.kind = CellValue::kNull;
      return;
    case data::FieldValue::kInteger:
      // A true in a boolean field arrives as an integer other than 0 and becomes kBoolean; the
      // same number in another field stays an integer.
      if (field.DataType() == TFieldType::ftBoolean) {
        out.kind = CellValue::kBoolean;
        out.boolean = value.i != 0;
      } else {
        out.kind = CellValue::kInteger;
        out.integer = value.i;
      }
      return;
    case data::FieldValue::kFloat:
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
      field.SetAsValue(data::FieldValue::Integer(value.integer));
      return;
    case CellValue::kFloat:
      field.SetAsValue(data::FieldValue::Float(value.real));
      return;
    case CellValue::kBoolean:
      field.SetAsValue(data::FieldValue::Integer(value.boolean ? 1 : 0));
      return;
    case CellValue::kBytes:
      field.SetAsValue(data::FieldValue::Bytes(value.bytes));
      return;
  }
}

// Builds the view without copying the bytes, so for kBytes `value` must outlive the view and stay
// unchanged while it is used. A null leaves the switch and returns the default view.
data::FieldView ViewOf(const CellValue& value) {
  switch (value.kind) {
    case CellValue::kNull:
      break;
    case CellValue::kInteger:
      return {data::FieldValue::kInteger, value.integer, 0, {}};
    case CellValue::kFloat:
      return {data::FieldValue::kFloat, 0, value.real, {}};
    case CellValue::kBoolean:
      return {data::FieldValue::kInteger, value.boolean ? 1 : 0, 0, {}};
    case CellValue::kBytes:
      return {data::FieldValue::kBytes, 0, 0, value.bytes};
  }
  return {};
}

void AppendRecord(data::TClientDataSet& dataSet, const std::vector<CellValue>& values) {
  dataSet.Append();
  // Values go to fields by position, so `values` must not be longer than the field list. If a
  // write throws, Post is not reached.
  for (std::size_t i = 0; i < values.size(); ++i) {
    WriteField(dataSet.Fields(static_cast<int>(i)), values[i]);
  }
  dataSet.Post();
}

}  // namespace cdstool
