/*
 * Copies tables between a SQLite file and the tool's cells, in both directions. Import derives the
 * columns from the declared types, measures unsized text columns in an extra pass, then converts
 * each row for the sink. Export builds its CREATE and INSERT statements from the dataset's columns
 * and writes all records in one transaction. Both directions work one cell at a time through a
 * CellValue, and a ValueError from a cell is rethrown with its row or record and its column.
 */
#include "sqlite/SqliteTable.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ToolError.h"
#include "csv/DatasetCells.h"
#include "csv/TypeInference.h"
#include "sqlite/SqliteTypes.h"

namespace cdstool {

namespace {

using data::TFieldType;

constexpr char kSqliteHeader[] = "SQLite format 3";  // and its terminating zero

// sqlite3_close refuses while a statement is open, so a Statement must go before its Db. The
// functions below declare the Db first, and scope exit then destroys them in the right order.
struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A quote inside the name is doubled, so it cannot end the identifier: a"b becomes "a""b".
std::string Quoted(const std::string& identifier) {
  std::string quoted = "\"";
  for (const char c : identifier) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

[[noreturn]] void Fail(sqlite3* db, const std::string& path, const std::string& what) {
  // The handle is null when SQLite could not allocate one, and then there is no message to ask it
  // for.
  throw ToolError(path + ": " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

Db OpenDb(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // Takes ownership before the check, because a failed open usually still yields a handle that has
  // to be closed and that holds the error.
  Db db(raw);
  if (rc != SQLITE_OK) {
    // SQLite's own text does not say why the system refused the file.
    const int systemError = db ? sqlite3_system_errno(db.get()) : 0;
    if (systemError != 0) {
      throw ToolError(path + ": cannot open the database: " + std::strerror(systemError));
    }
    Fail(db.get(), path, "cannot open the database");
  }
  return db;
}

Statement Prepare(sqlite3* db, const std::string& path, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    Fail(db, path, "cannot read the table");
  }
  return Statement(raw);
}

void Exec(sqlite3* db, const std::string& path, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail(db, path, "cannot write the table");
  }
}

std::string TextOf(sqlite3_stmt* statement, int i) {
  // The fetch may convert the value, so the byte count is asked for only afterwards. A null gives
  // an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i)))
              : std::string();
}

// The columns of the statement's result; text columns without a size are
// measured over every row (the statement is reset after).
std::vector<CsvColumn> TableColumns(sqlite3_stmt* statement, const std::string& where) {
  const int count = sqlite3_column_count(statement);
  std::vector<CsvColumn> columns;
  std::vector<TextExtent> extents(static_cast<std::size_t>(count));
  bool measure = false;
  for (int i = 0; i < count; ++i) {
    // Null for a result column that is not a plain table column, such as an expression in a view.
    const char* declared = sqlite3_column_decltype(statement, i);
    const ColumnType type = FieldTypeOfDeclared(declared ? declared : "");
    try {
      columns.push_back(ParseCsvName(sqlite3_column_name(statement, i)));
    } catch (const std::invalid_argument& e) {
      throw ToolError(where + ", column " + std::to_string(i + 1) + ": " + e.what());
    }
    columns.back().type = type.type;
    columns.back().size = type.size;
    // A single ftString column without a size is enough to require the measuring pass; otherwise
    // the rows are not read here at all.
    measure = measure || (type.type == TFieldType::ftString && type.size == 0);
  }
  if (!measure) return columns;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int i = 0; i < count; ++i) {
      // Other columns of size 0 are measured along with the strings, but the loop after the reset
      // uses only the extents of ftString columns. Nulls add nothing.
      if (columns[i].size == 0 && sqlite3_column_type(statement, i) != SQLITE_NULL) {
        extents[i].Add(TextOf(statement, i));
      }
    }
  }
  // Puts the statement back before its first row; without it the caller's loop would not start at
  // the beginning.
  sqlite3_reset(statement);
  for (int i = 0; i < count; ++i) {
    if (columns[i].type != TFieldType::ftString || columns[i].size != 0) continue;
    // The measured texts decide the type as well as the size, so the column may end up as
    // something other than ftString.
    const ColumnType type = extents[i].Type();
    columns[i].type = type.type;
    columns[i].size = type.size;
  }
  return columns;
}

void ReadValue(sqlite3_stmt* statement, int i, const CsvColumn& column, bool lossy,
               CellValue& out) {
  // Read before any value is fetched, since SQLite leaves the storage class undefined after a
  // conversion. The branches then go by what the row holds and by the column's type together.
  const int storage = sqlite3_column_type(statement, i);
  if (storage == SQLITE_NULL) {
    out.kind = CellValue::kNull;
  } else if (column.type == TFieldType::ftBlob) {
    out.kind = CellValue::kBytes;
    // SQLite returns a null pointer for an empty blob, so the empty literal takes its place with a
    // length of 0.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
    out.bytes.assign(bytes ? bytes : "",
                     static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
  } else if ((column.type == TFieldType::ftFloat || column.type == TFieldType::ftCurrency) &&
             (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
    out.kind = CellValue::kFloat;
    // An integer in a float column is read as a double here: 3 becomes 3.0.
    out.real = sqlite3_column_double(statement, i);
  } else {
    if (storage == SQLITE_BLOB)
      throw ValueError("a blob where " + ColumnTypeName(column.type, column.size) +
                       " was declared");
    // Everything else goes through its text, numbers included: the integer 42 in an integer column
    // is parsed from "42".
    ParseCell(column, TextOf(statement, i), /*quoted=*/true, lossy, out);
  }
}

// A case that returns has bound the value in SQLite's own storage class; one that breaks leaves
// the switch to be written as text. `index` counts from 1, as SQLite's parameters do. `text` is a
// buffer the caller keeps from cell to cell.
void BindValue(sqlite3_stmt* insert, int index, const CsvColumn& column, const CellValue& value,
               std::string& text) {
  switch (value.kind) {
    case CellValue::kNull:
      sqlite3_bind_null(insert, index);
      return;
    case CellValue::kBoolean:
      sqlite3_bind_int(insert, index, value.boolean ? 1 : 0);
      return;
    case CellValue::kInteger:
      // Dates and times also arrive as integers, but their raw number is not what gets stored:
      // they leave the switch and are written as text.
      if (column.type != TFieldType::ftDate && column.type != TFieldType::ftTime) {
        sqlite3_bind_int64(insert, index, value.integer);
        return;
      }
      break;
    case CellValue::kFloat:
      // A date-time arrives as a real and likewise goes on to the text form.
      if (column.type != TFieldType::ftDateTime) {
        // SQLite stores a NaN as a null, which would change the value.
        if (std::isnan(value.real)) throw ValueError("SQLite cannot hold a NaN");
        sqlite3_bind_double(insert, index, value.real);
        return;
      }
      break;
    case CellValue::kBytes:
      if (column.type == TFieldType::ftBlob) {
        sqlite3_bind_blob64(insert, index, value.bytes.data(), value.bytes.size(),
                            SQLITE_TRANSIENT);
        return;
      }
      break;
  }
  FormatCell(column, value, text);  // text, dates and times as their ISO text
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the next cell can overwrite
  // `text` before the row is inserted.
  sqlite3_bind_text64(insert, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

bool IsSqliteFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char header[sizeof kSqliteHeader] = {};
  // The array's size includes the zero, so 16 bytes are needed; an empty or shorter file gives
  // false.
  const bool full = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  return full && std::equal(header, header + sizeof header, kSqliteHeader);
}

std::size_t ImportSqliteTable(const std::string& path, const std::string& table, bool lossy,
                              RowSink& sink) {
  Db db = OpenDb(path, SQLITE_OPEN_READONLY);
  Statement select = Prepare(db.get(), path, "SELECT * FROM " + Quoted(table));
  const std::string where = path + ": table " + table;
  // May already have stepped through the whole table to measure texts, and leaves the statement
  // reset for the loop below.
  const std::vector<CsvColumn> columns = TableColumns(select.get(), where);
  sink.Begin(columns);
  std::vector<CellValue> values(columns.size());
  std::size_t rows = 0;
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    // Raised before the cells are read, so messages and the sink count rows from 1.
    ++rows;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      try {
        ReadValue(select.get(), static_cast<int>(i), columns[i], lossy, values[i]);
      } catch (const ValueError& e) {
        throw ToolError(where + ", row " + std::to_string(rows) + ", column " +
                        std::to_string(i + 1) + " (" + columns[i].utf8Name + "): " + e.what());
      }
    }
    sink.Row(values, static_cast<int>(rows));
  }
  // An error ends the loop just as the last row does; only SQLITE_DONE means the table was read to
  // its end.
  if (rc != SQLITE_DONE) Fail(db.get(), path, "cannot read the table");
  return rows;
}

void ExportSqliteTable(data::TClientDataSet& dataSet, const std::string& path,
                       const std::string& table) {
  // Asked before the open, which creates a missing file. The handler below needs the answer to
  // remove only a file that this call made.
  const bool existed = ::access(path.c_str(), F_OK) == 0;
  if (existed && !IsSqliteFile(path)) throw ToolError(path + ": not a SQLite database");
  const std::vector<CsvColumn> columns = DatasetColumns(dataSet);
  // When something throws, the statement and the connection are destroyed before the handler runs,
  // so the file is closed by the time it may be removed.
  try {
    Db db = OpenDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    std::string create = "CREATE TABLE " + Quoted(table) + " (";
    std::string insertSql = "INSERT INTO " + Quoted(table) + " VALUES (";
    // Both statements grow together, one placeholder per column: for two columns the insert ends
    // in "VALUES (?,?", and the closing parenthesis is added when it is prepared.
    for (std::size_t i = 0; i < columns.size(); ++i) {
      create += (i ? ", " : "") + Quoted(columns[i].utf8Name) + " " +
                SqliteDeclaredType(columns[i].type, columns[i].size);
      insertSql += i ? ",?" : "?";
    }
    // The table and its rows share one transaction, so a record that fails leaves an existing
    // database without the new table.
    Exec(db.get(), path, "BEGIN");
    Exec(db.get(), path, create + ")");
    Statement insert = Prepare(db.get(), path, insertSql + ")");
    CellValue value;
    std::string text;
    std::size_t record = 0;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      ++record;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        ReadField(dataSet.Fields(static_cast<int>(i)), value);
        try {
          BindValue(insert.get(), static_cast<int>(i + 1), columns[i], value, text);
        } catch (const ValueError& e) {
          throw ToolError("record " + std::to_string(record) + ", field " + columns[i].utf8Name +
                          ": " + e.what());
        }
      }
      if (sqlite3_step(insert.get()) != SQLITE_DONE) Fail(db.get(), path, "cannot write the table");
      // A stepped statement must be reset before it can be bound and run again. The old bindings
      // survive the reset, but each record binds every column anew.
      sqlite3_reset(insert.get());
    }
    insert.reset();
    Exec(db.get(), path, "COMMIT");
  } catch (...) {
    // Closing without the commit rolls the transaction back.
    if (!existed) ::unlink(path.c_str());
    throw;
  }
}

}  // namespace cdstool
