#pragma once
// Reading a table of a SQLite database into rows, and writing a dataset's
// records into a new table, in one transaction. Names come from files, so
// every identifier is quoted and every value bound, never spliced into SQL.

#include <cstddef>
#include <string>
#include <vector>

#include "csv/CsvImport.h"
#include "data/TClientDataSet.h"

namespace cdstool {

// True when the file at `path` (system encoding) starts with SQLite's
// header bytes; false when it does not or cannot be read.
bool IsSqliteFile(const std::string& path);

// Reads table `table` of the database at `path` into `sink`, with the
// field types its declared column types give (docs/cdstool.md has the
// table); values of text columns without a size are measured first, as a
// CSV import does. Throws ToolError naming the row and the column of a
// value that does not fit. Returns the count of rows.
std::size_t ImportSqliteTable(const std::string& path, const std::string& table, bool lossy,
                              RowSink& sink);

// Writes every record of `dataSet` (open, on its first record or not) as
// table `table` of the database at `path`, created when missing; a table of
// that name already there is an error. Everything happens in one
// transaction: on a failure the database is as it was (and a file the call
// created is removed).
void ExportSqliteTable(data::TClientDataSet& dataSet, const std::string& path,
                       const std::string& table);

}  // namespace cdstool
