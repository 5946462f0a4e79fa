#pragma once
// Reading a table (or a view) of a SQLite database into rows, and writing a
// dataset's records as a table. Names come from files, so every identifier
// is quoted and every value bound, never spliced into SQL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "csv/CsvImport.h"
#include "data/TClientDataSet.h"
#include "text/Progress.h"

namespace cdstool {

// True when the file at `path` (system encoding) starts with SQLite's
// header bytes; false when it does not or cannot be read.
bool IsSqliteFile(const std::string& path);
// The same for a file's first bytes.
bool IsSqliteHeader(const std::uint8_t* head, std::size_t size);

// " (its tables and views: a, b)", or " (the database has no tables)", for
// a message that needs a table's name.
std::string SqliteTableNames(const std::string& path);

// True for a name SQLite keeps for its own tables ("sqlite_stat1"), which
// no table of ours may take.
bool IsSqliteOwnName(const std::string& table);

struct SqliteImportOptions {
  // The database's name in messages (empty: the path).
  std::string name;
  // The fields, one for each of the table's columns in order; null: chosen
  // from the declared types and the values (docs/cdstool.md).
  const std::vector<CsvColumn>* schema = nullptr;
  // Store "?" for characters code page 950 cannot hold.
  bool lossy = false;
};

struct SqliteImportResult {
  std::vector<CsvColumn> columns;
  std::size_t rows = 0;
  // The values --lossy changed.
  std::size_t lossyValues = 0;
  // One line for each column whose values overruled its declared type.
  std::vector<std::string> notes;
};

// Reads table or view `table` of the database at `path` into `sink`; with a
// null sink only the columns are chosen. Every value is kept exactly:
// ToolError names the table, the row and the column of one its field
// cannot hold as it is.
SqliteImportResult ImportSqliteTable(const std::string& path, const std::string& table,
                                     const SqliteImportOptions& options, RowSink* sink);

// Writes every record of `dataSet` (open, on its first record or not) as
// table `table` of the database at `path`. A new database appears only
// whole (it is written beside and renamed into place); into an existing
// one the table is added in one transaction, which a failure or a signal
// leaves undone, with no journal left behind. A table of that name already
// there is an error unless `replace`, which drops it in the same
// transaction. A text whose bytes would not come back (not code page 950
// text, or a code that reads back as another) is an error naming its record
// and field unless `lossy`, which writes it all the same and counts it in
// `changed`. Returns false, writing nothing, for a name SQLite keeps for
// itself.
struct SqliteExportOptions {
  bool replace = false;
  bool lossy = false;
  std::size_t changed = 0;
  // Told the records written, and the wait for the commit.
  Progress* progress = nullptr;
};
bool ExportSqliteTable(data::TClientDataSet& dataSet, const std::string& path,
                       const std::string& table, SqliteExportOptions& options);

}  // namespace cdstool
