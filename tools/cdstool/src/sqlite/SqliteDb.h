#pragma once
// SQLite's handles owned, and the few calls every table reader and writer
// makes, each failure a ToolError that names the database.

#include <sqlite3.h>

#include <memory>
#include <string>

namespace cdstool {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// An identifier in double quotes, its own quotes doubled: any name works.
std::string QuotedName(const std::string& identifier);

// Throws ToolError "PATH: WHAT: SQLite's message".
[[noreturn]] void FailDb(sqlite3* db, const std::string& path, const std::string& what);

// Opens the database at `path` with sqlite3_open_v2's `flags`.
Db OpenDb(const std::string& path, int flags);
// Prepares `sql`; `what` says what failed ("cannot read the table").
Statement Prepare(sqlite3* db, const std::string& path, const std::string& sql, const char* what);
void Exec(sqlite3* db, const std::string& path, const std::string& sql, const char* what);

// The text of a result column (SQLite's text of a number for a number).
std::string ColumnText(sqlite3_stmt* statement, int i);

}  // namespace cdstool
