#pragma once
// A dataset's fields as the tool's columns, and its values as CellValues:
// making a dataset from columns, reading and writing a field's value, and
// appending records. Everything goes through TClientDataSet and its fields.

#include <memory>
#include <string>
#include <vector>

#include "csv/CellValue.h"
#include "csv/Schema.h"
#include "data/TClientDataSet.h"

namespace cdstool {

// A dataset named after the file it is for (the last part of `path`), so
// its own messages read "x.cds: Missing data provider or data packet".
std::unique_ptr<data::TClientDataSet> NewDataset(const std::string& path);

// A new empty open dataset with these columns, not bound to a file; named
// after `path`, where it is to be saved. A column's text form is kept as
// the field property "csvtext", which DatasetColumns reads back.
std::unique_ptr<data::TClientDataSet> CreateDataset(const std::vector<CsvColumn>& columns,
                                                    const std::string& path);

// The field property that keeps a column's text form.
inline constexpr char kTextFormProperty[] = "csvtext";

// The columns of an open dataset's fields.
std::vector<CsvColumn> DatasetColumns(const data::TClientDataSet& dataSet);

// The current record's value of `field`, and storing one into the record
// being edited or inserted, in the form the engine holds (CellValue's).
void ReadField(const data::TField& field, CellValue& out);
void WriteField(data::TField& field, const CellValue& value);

// `value` as the field value it stores, its bytes left where they are:
// `out` points into `value`.
data::FieldView ViewOf(const CellValue& value);

// Appends and posts one record with `values` (one per field, in order).
void AppendRecord(data::TClientDataSet& dataSet, const std::vector<CellValue>& values);

}  // namespace cdstool
