#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "ToolError.h"
#include "core/FileIo.h"
#include "core/Files.h"
#include "core/Paths.h"
#include "csv/DatasetCells.h"
#include "signals/SignalCleanup.h"
#include "sqlite/SqliteDb.h"
#include "sqlite/SqliteTable.h"
#include "sqlite/SqliteTypes.h"
#include "sqlite/SqliteValues.h"

namespace cdstool {

namespace {

using data::TFieldType;

constexpr char kWriteFailed[] = "cannot write the table";

// For each column: true when it is a float or currency column holding a
// -0, which only a column that keeps values as bound stores.
std::vector<bool> NegativeZeroColumns(data::TClientDataSet& dataSet,
                                      const std::vector<CsvColumn>& columns) {
  std::vector<bool> found(columns.size(), false);
  std::vector<int> floats;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].type == TFieldType::ftFloat || columns[i].type == TFieldType::ftCurrency) {
      floats.push_back(static_cast<int>(i));
    }
  }
  if (floats.empty()) return found;
  CellValue value;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    for (const int i : floats) {
      ReadField(dataSet.Fields(i), value);
      if (value.kind == CellValue::kFloat && value.real == 0 && std::signbit(value.real)) {
        found[static_cast<std::size_t>(i)] = true;
      }
    }
  }
  return found;
}

// Creates the table and inserts every record; the caller's transaction
// holds it all.
void FillTable(sqlite3* db, const std::string& path, data::TClientDataSet& dataSet,
               const std::string& table, SqliteExportOptions& options) {
  const std::vector<CsvColumn> columns = DatasetColumns(dataSet);
  const std::vector<bool> negativeZero = NegativeZeroColumns(dataSet, columns);
  std::string create = "CREATE TABLE " + QuotedName(table) + " (";
  std::string insertSql = "INSERT INTO " + QuotedName(table) + " VALUES (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!Cp950RoundTrips(columns[i].name.view())) {
      if (!options.lossy) {
        throw ToolError("the name of field " + std::to_string(i + 1) + ": " +
                        LossText(columns[i].name.view()) + " (--lossy exports it all the same)");
      }
      ++options.changed;
    }
    const bool numeric = columns[i].type == TFieldType::ftFloat &&
                         columns[i].sqliteType == kNumericDeclared && !negativeZero[i];
    create += (i ? ", " : "") + QuotedName(columns[i].utf8Name) + " " +
              (numeric ? std::string(kNumericDeclared)
                       : SqliteDeclaredType(columns[i].type, columns[i].size, negativeZero[i]));
    insertSql += i ? ",?" : "?";
  }
  Exec(db, path, create + ")", kWriteFailed);
  Statement insert = Prepare(db, path, insertSql + ")", kWriteFailed);
  CellValue value;
  std::string text;
  std::size_t record = 0;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    ++record;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      ReadField(dataSet.Fields(static_cast<int>(i)), value);
      try {
        if (!BindSqliteValue(insert.get(), static_cast<int>(i + 1), columns[i], value, text)) {
          if (!options.lossy) {
            throw ValueError(LossText(value.bytes) + " (--lossy exports it all the same)");
          }
          ++options.changed;
        }
      } catch (const ValueError& e) {
        throw ToolError("record " + std::to_string(record) + ", field " + columns[i].utf8Name +
                        ": " + e.what());
      }
    }
    if (sqlite3_step(insert.get()) != SQLITE_DONE) FailDb(db, path, kWriteFailed);
    sqlite3_reset(insert.get());
    if (options.progress) options.progress->Update(record);
  }
  if (options.progress) options.progress->Waiting("export: saving the database");
}

// A new database: written whole beside its place, under a save's temporary
// name that a signal's clean-up removes, then moved into place unless a
// file took the name meanwhile. It has no journal: until the move nobody
// else knows the file.
void WriteNewDatabase(data::TClientDataSet& dataSet, const std::string& path,
                      const std::string& table, SqliteExportOptions& options) {
  std::unique_ptr<core::CreatingFile> created;
  SignalCleanup cleanup;
  {
    HeldSignals held;
    cleanup = SignalCleanup::SaveTemporaries(path);
    created = std::make_unique<core::CreatingFile>(core::FromSystemPath(path));
  }
  {
    Db db = OpenDb(created->TemporaryName(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    Exec(db.get(), path, "PRAGMA journal_mode=OFF", kWriteFailed);
    Exec(db.get(), path, "BEGIN", kWriteFailed);
    FillTable(db.get(), path, dataSet, table, options);
    Exec(db.get(), path, "COMMIT", kWriteFailed);
    if (sqlite3_close(db.release()) != SQLITE_OK) {
      throw ToolError(path + ": cannot write the table: the database did not close");
    }
  }
  created->Commit();
}

// What the schema has under `table` (SQLite compares names without ASCII
// letter case): "table", "view", ..., or empty.
std::string KindOfName(sqlite3* db, const std::string& path, const std::string& table) {
  Statement find = Prepare(db, path,
                           "SELECT type FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE "
                           "ORDER BY type = 'table' DESC LIMIT 1",
                           kWriteFailed);
  sqlite3_bind_text64(find.get(), 1, table.data(), table.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return sqlite3_step(find.get()) == SQLITE_ROW ? ColumnText(find.get(), 0) : std::string();
}

// An existing database: the table is added in one transaction. Its pages
// stay in memory until the commit (no spill), so until then the database
// file is untouched and the journal SQLite keeps beside it holds nothing
// needed: a signal's clean-up removes it. The commit itself runs with the
// signals held back, so it is never cut short and its journal is never
// taken from it.
void AddToDatabase(data::TClientDataSet& dataSet, const std::string& path, const std::string& table,
                   SqliteExportOptions& options) {
  SignalCleanup journal;  // goes after the database is closed
  Db db = OpenDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  Exec(db.get(), path, "PRAGMA cache_spill=OFF", kWriteFailed);
  // The write lock first: a journal found after it is this transaction's.
  Exec(db.get(), path, "BEGIN IMMEDIATE", kWriteFailed);
  if (const char* name = sqlite3_db_filename(db.get(), "main")) {
    if (const char* journalName = sqlite3_filename_journal(name)) {
      journal = SignalCleanup::File(journalName);
    }
  }
  const std::string kind = KindOfName(db.get(), path, table);
  if (kind == "table" && options.replace) {
    Exec(db.get(), path, "DROP TABLE " + QuotedName(table), kWriteFailed);
  } else if (kind == "table") {
    throw ToolError(path + ": table " + table + " already exists (--force replaces it)");
  } else if (!kind.empty()) {
    throw ToolError(path + ": " + table + " is the name of " + (kind == "index" ? "an " : "a ") +
                    kind + ", not of a table");
  }
  FillTable(db.get(), path, dataSet, table, options);
  HeldSignals held;
  // From here the journal may be needed: a failed commit rolls back with it.
  journal = SignalCleanup();
  if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(db.get());
    db.reset();  // rolls back, the signals still held
    throw ToolError(path + ": " + kWriteFailed + ": " + message);
  }
}

}  // namespace

bool ExportSqliteTable(data::TClientDataSet& dataSet, const std::string& path,
                       const std::string& table, SqliteExportOptions& options) {
  if (IsSqliteOwnName(table)) return false;
  struct stat info {};
  if (core::CurrentFileIo().Stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      throw ToolError(path + ": cannot open the database: " + std::strerror(errno));
    }
    WriteNewDatabase(dataSet, path, table, options);
    return true;
  }
  if (!IsSqliteFile(path)) throw ToolError(path + ": not a SQLite database");
  AddToDatabase(dataSet, path, table, options);
  return true;
}

}  // namespace cdstool
