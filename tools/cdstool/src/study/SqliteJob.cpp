/*
 * Times one SQLite round trip over a set of study records: the old file is removed, a table is
 * written, and its rows are read back sorted on t1. Run drives Write and then ReadOrdered, each
 * with a connection of its own, so the two meet only through the file at path_. Connection and
 * Statement own the SQLite handles and turn failing result codes into a ToolError. Statements sit
 * in an inner block so that they are finalized before the connection is closed.
 */
#include "study/SqliteJob.h"

#include <sqlite3.h>

#include <chrono>

#include "ToolError.h"
#include "files/FileReasons.h"

namespace cdstool {

namespace {

// The column order here has to match the placeholders of kInsert, the parameter numbers bound in
// Write and the 7 columns fetched in ReadOrdered.
std::string CreateStatement(bool stringT1) {
  return std::string("CREATE TABLE t(t1 ") + (stringT1 ? "TEXT" : "INTEGER") +
         ", name TEXT, amount REAL, qty INTEGER, created REAL, note TEXT, flag INTEGER)";
}
constexpr const char* kInsert = "INSERT INTO t VALUES (?,?,?,?,?,?,?)";
constexpr const char* kSelect = "SELECT * FROM t ORDER BY t1";

// Owns a connection; closing it is part of the job, so it is checked.
class Connection {
 public:
  Connection(const std::string& path, int flags) : path_(path) {
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) Fail(rc, "open");
  }
  // Reached with an open handle when an exception unwinds past Close; closing then rolls back a
  // transaction still open.
  ~Connection() {
    if (db_) sqlite3_close_v2(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* Db() const { return db_; }
  void Exec(const std::string& sql) {
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc, sql);
  }
  // sqlite3_close refuses with SQLITE_BUSY while a statement is unfinalized. db_ is cleared only
  // on success, so that Fail can still read the message and the destructor still has the handle.
  void Close() {
    const int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) Fail(rc, "close");
    db_ = nullptr;
  }
  [[noreturn]] void Fail(int rc, const std::string& what) const {
    const char* message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    throw ToolError("SQLite: " + what + " on " + path_ + ": " + message);
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

// A prepared statement, finalized with its connection's check.
class Statement {
 public:
  Statement(Connection& connection, const char* sql) : connection_(connection), sql_(sql) {
    const int rc = sqlite3_prepare_v2(connection.Db(), sql, -1, &statement_, nullptr);
    if (rc != SQLITE_OK) connection.Fail(rc, sql);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* Get() const { return statement_; }
  [[noreturn]] void Fail(int rc) const { connection_.Fail(rc, sql_); }

 private:
  Connection& connection_;
  // Only the pointer is kept, so the SQL text must outlive the statement.
  const char* sql_;
  sqlite3_stmt* statement_ = nullptr;
};

// The one value a pragma reports.
std::string PragmaValue(Connection& connection, const char* pragma) {
  Statement query(connection, pragma);
  const int rc = sqlite3_step(query.Get());
  if (rc != SQLITE_ROW) query.Fail(rc);
  const unsigned char* text = sqlite3_column_text(query.Get(), 0);
  // The text belongs to the statement, so it is copied into the returned string before query is
  // finalized; a NULL gives an empty string.
  return text ? reinterpret_cast<const char*>(text) : "";
}

std::string SynchronousName(const std::string& level) {
  if (level == "0") return "OFF";
  if (level == "1") return "NORMAL";
  if (level == "2") return "FULL";
  if (level == "3") return "EXTRA";
  return level;
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the bytes must stay put until
// the step is done. The length is passed because a view into the joined column text has no
// terminator of its own.
void BindText(sqlite3_stmt* statement, int column, std::string_view text) {
  sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

SqliteJob::SqliteJob(const StudyRecords& records, std::string path)
    : records_(records), path_(std::move(path)) {}

double SqliteJob::Run() {
  const auto start = std::chrono::steady_clock::now();
  // A new file each run, as the dataset replaces its file at every close.
  RemoveFile(path_);
  // A rollback journal is found by its name beside the database, so one left by an interrupted run
  // must not meet the new file.
  RemoveFile(path_ + "-journal");
  Write();
  ReadOrdered();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void SqliteJob::Write() {
  Connection connection(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (settings_.empty()) {
    settings_ = "journal_mode " + PragmaValue(connection, "PRAGMA journal_mode") +
                ", synchronous " + SynchronousName(PragmaValue(connection, "PRAGMA synchronous"));
  }
  connection.Exec(CreateStatement(records_.StringT1()));
  // Without an explicit transaction each INSERT would commit on its own, with its own journal work
  // and flushes.
  connection.Exec("BEGIN");
  {
    Statement insert(connection, kInsert);
    sqlite3_stmt* s = insert.Get();
    for (std::size_t i = 0; i < records_.Count(); ++i) {
      if (records_.StringT1()) {
        BindText(s, 1, records_.T1Text(i));
      } else {
        sqlite3_bind_int(s, 1, records_.T1Integer(i));
      }
      BindText(s, 2, records_.Name(i));
      sqlite3_bind_double(s, 3, records_.Amount(i));
      sqlite3_bind_int(s, 4, records_.Qty(i));
      sqlite3_bind_double(s, 5, records_.Created(i));
      if (records_.NoteIsNull(i)) {
        // sqlite3_reset keeps the bindings, so without this a null note would be stored as the
        // previous record's note.
        sqlite3_bind_null(s, 6);
      } else {
        BindText(s, 6, records_.Note(i));
      }
      sqlite3_bind_int(s, 7, records_.Flag(i) ? 1 : 0);
      const int rc = sqlite3_step(s);
      if (rc != SQLITE_DONE) insert.Fail(rc);
      sqlite3_reset(s);
    }
  }
  connection.Exec("COMMIT");
  connection.Close();
}

void SqliteJob::ReadOrdered() {
  // Without the create flag a missing file is an error here, not a new empty database.
  Connection connection(path_, SQLITE_OPEN_READONLY);
  std::size_t rows = 0;
  {
    Statement select(connection, kSelect);
    sqlite3_stmt* s = select.Get();
    int rc;
    // Every column of every row is fetched in its stored type, as the
    // dataset's open makes every value reachable.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      for (int column = 0; column < 7; ++column) {
        // The type is asked per value and before any fetch, since a fetch in another type could
        // convert the value. A null note falls to the default case.
        switch (sqlite3_column_type(s, column)) {
          case SQLITE_INTEGER:
            (void)sqlite3_column_int64(s, column);
            break;
          case SQLITE_FLOAT:
            (void)sqlite3_column_double(s, column);
            break;
          case SQLITE_TEXT:
            (void)sqlite3_column_text(s, column);
            (void)sqlite3_column_bytes(s, column);
            break;
          default:
            break;
        }
      }
      ++rows;
    }
    // The loop ends on any code but SQLITE_ROW, so this tells the end of the rows from an error
    // midway.
    if (rc != SQLITE_DONE) select.Fail(rc);
  }
  connection.Close();
  // Only the number of rows is compared, not their values or order.
  if (rows != records_.Count()) {
    throw ToolError("SQLite: read back " + std::to_string(rows) + " rows of " +
                    std::to_string(records_.Count()) + " from " + path_);
  }
}

std::string SqliteJob::Version() { return std::string("SQLite ") + sqlite3_libversion(); }

std::string SqliteJob::Description(bool stringT1) {
  // Built from the same statements the job executes, so a change to them shows in the report; the
  // words between them must be kept in step by hand.
  return "delete the file; open it; " + CreateStatement(stringT1) + "; BEGIN; " + kInsert +
         " with the values bound, once per record; COMMIT; close; open it read-only; " + kSelect +
         " (no index), fetching every column of every row; close";
}

}  // namespace cdstool
