/*
 * Gives SQLite's handles an owner and turns a failed open, prepare or run into a ToolError. A
 * Statement has to be destroyed before its Db, because sqlite3_close refuses while a statement is
 * open; declaring the Db first gives that order.
 */
#include "sqlite/SqliteDb.h"

#include <cstring>

#include "ToolError.h"

namespace cdstool {

std::string QuotedName(const std::string& identifier) {
  std::string quoted = "\"";
  for (const char c : identifier) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void FailDb(sqlite3* db, const std::string& path, const std::string& what) {
  throw ToolError(path + ": " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

Db OpenDb(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // Owned before the result is checked: SQLite usually hands out a handle even on failure, which
  // holds the error and must still be closed.
  Db db(raw);
  if (rc != SQLITE_OK) {
    // SQLite's own text does not say why the system refused the file.
    const int systemError = db ? sqlite3_system_errno(db.get()) : 0;
    if (systemError != 0) {
      throw ToolError(path + ": cannot open the database: " + std::strerror(systemError));
    }
    FailDb(db.get(), path, "cannot open the database");
  }
  return db;
}

Statement Prepare(sqlite3* db, const std::string& path, const std::string& sql, const char* what) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    FailDb(db, path, what);
  }
  return Statement(raw);
}

void Exec(sqlite3* db, const std::string& path, const std::string& sql, const char* what) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    FailDb(db, path, what);
  }
}

std::string ColumnText(sqlite3_stmt* statement, int i) {
  // The text is fetched before its length, since the fetch may convert the value and change the
  // byte count. Zero bytes inside the text are kept.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i)))
              : std::string();
}

}  // namespace cdstool
