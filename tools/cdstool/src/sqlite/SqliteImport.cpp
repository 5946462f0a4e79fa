/*
 * Reads one table or view of a SQLite database into typed rows for a sink, and tells whether a
 * file or a name belongs to SQLite. An import makes up to two passes over one prepared SELECT: the
 * first surveys the values of columns whose type is still unknown, the second converts each row
 * and hands it on. The statement is rewound between them and an open transaction spans both, so
 * types chosen in the first pass fit the rows of the second. Column order ties everything
 * together: surveys, fields and result columns share one index.
 */
#include <fcntl.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

#include "ToolError.h"
#include "core/FileIo.h"
#include "sqlite/ColumnSurvey.h"
#include "sqlite/SqliteDb.h"
#include "sqlite/SqliteTable.h"
#include "sqlite/SqliteTypes.h"
#include "sqlite/SqliteValues.h"

namespace cdstool {

namespace {

using data::TFieldType;

constexpr char kSqliteHeader[] = "SQLite format 3";  // and its terminating zero

// The tables and views a user may name, SQLite's own left out, for the
// message about a name that is none of them.
std::string TableList(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') "
                         "ORDER BY name",
                         -1, &raw, nullptr) != SQLITE_OK) {
    // An unreadable schema adds nothing, so the error being put together still reaches the user.
    return {};
  }
  // Owned from here, so leaving the loop early still finalizes the statement; sqlite3_close would
  // refuse to close the database while one is open.
  const Statement names(raw);
  std::string list;
  int listed = 0;
  while (sqlite3_step(raw) == SQLITE_ROW) {
    const std::string name = ColumnText(raw, 0);
    if (IsSqliteOwnName(name)) continue;
    // The count leaves SQLite's own names out: with 21 others, 20 are named and the last becomes
    // ", ...".
    if (++listed > 20) {
      list += ", ...";
      break;
    }
    list += (list.empty() ? "" : ", ") + name;
  }
  return list.empty() ? " (the database has no tables)" : " (its tables and views: " + list + ")";
}

Statement SelectAll(sqlite3* db, const std::string& shown, const std::string& table) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, ("SELECT * FROM " + QuotedName(table)).c_str(), -1, &raw, nullptr) ==
      SQLITE_OK) {
    return Statement(raw);
  }
  // Copied before TableList runs, as its calls on the same connection replace the message.
  const std::string message = sqlite3_errmsg(db);
  if (message.starts_with("no such table")) {
    throw ToolError(shown + ": cannot read the table: " + message + TableList(db));
  }
  FailDb(db, shown, "cannot read the table");
}

// The columns' names and declared types; a field name the dataset cannot
// take is an error naming the column.
std::vector<CsvColumn> NamedColumns(sqlite3_stmt* select, const std::string& where) {
  // A view's computed columns pass through here too, so a name may be the text of an expression.
  std::vector<CsvColumn> columns;
  const int count = sqlite3_column_count(select);
  for (int i = 0; i < count; ++i) {
    try {
      columns.push_back(ParseCsvName(sqlite3_column_name(select, i)));
    } catch (const std::invalid_argument& e) {
      throw ToolError(where + ", column " + std::to_string(i + 1) + ": " + e.what());
    }
  }
  return columns;
}

std::string Counted(std::size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// `row` already counts from 1, while `i` is an index: row 3 with i 0 reads "row 3, column 1".
std::string RowWhere(const std::string& where, std::size_t row, std::size_t i,
                     const CsvColumn& column) {
  return where + ", row " + std::to_string(row) + ", column " + std::to_string(i + 1) + " (" +
         column.utf8Name + ")";
}

// Reads every row once to see what each of `surveys`' columns holds.
void SurveyRows(sqlite3* db, const std::string& shown, sqlite3_stmt* select,
                std::vector<ColumnSurvey>& surveys) {
  const int count = static_cast<int>(surveys.size());
  std::size_t row = 0;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    ++row;
    for (int i = 0; i < count; ++i) {
      ColumnSurvey& survey = surveys[static_cast<std::size_t>(i)];
      switch (sqlite3_column_type(select, i)) {
        // Nulls fit any field type, so they are not surveyed; a column of nothing else is typed
        // from its declaration.
        case SQLITE_NULL:
          break;
        case SQLITE_INTEGER:
          survey.AddInteger(sqlite3_column_int64(select, i), row);
          break;
        case SQLITE_FLOAT:
          survey.AddReal(sqlite3_column_double(select, i), row);
          break;
        case SQLITE_BLOB:
          survey.AddBlob(row);
          break;
        default: {
          // The text is fetched before its byte count, because fetching may convert the value to
          // UTF-8 and the count must be of that form. Taking the length from the count also keeps
          // zeros inside the text.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, i));
          survey.AddText(
              {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, i))}, row);
        }
      }
    }
  }
  // The loop ends on an error as well as at the last row; without this check a broken read would
  // pass as a shorter table and give types from part of the values.
  if (rc != SQLITE_DONE) FailDb(db, shown, "cannot read the table");
  // Rewinds the statement, so that the import's own loop starts again at the first row.
  sqlite3_reset(select);
}

// Reads every row once to see what each column holds, and chooses the
// fields (`columns` has the names; a type already known is kept).
void ChooseTypes(sqlite3* db, const std::string& shown, sqlite3_stmt* select,
                 const std::string& where, std::vector<CsvColumn>& columns,
                 SqliteImportResult& result) {
  // Columns of known type get a survey too, which keeps the indexes equal to the statement's;
  // their result is never asked for, so mixed values there raise no conflict here.
  std::vector<ColumnSurvey> surveys;
  std::vector<std::string> declared;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Null for an expression or a column declared without a type; the empty text then stands for
    // no declaration.
    const char* text = sqlite3_column_decltype(select, static_cast<int>(i));
    declared.emplace_back(text ? text : "");
    surveys.emplace_back(FieldTypeOfDeclared(declared.back()));
  }
  SurveyRows(db, shown, select, surveys);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    CsvColumn& column = columns[i];
    if (column.type != TFieldType::ftUnknown) continue;
    ColumnChoice choice;
    try {
      choice = surveys[i].Choose();
    } catch (const ColumnConflict& e) {
      throw ToolError(RowWhere(where, e.Row(), i, column) + ": " + e.what());
    }
    column.type = choice.type.type;
    column.size = choice.type.size;
    column.textForm = choice.type.textForm;
    // FillTable looks for this mark when it declares a float column NUMERIC, so whole values go
    // back as integers.
    if (choice.wholeAsInteger) column.sqliteType = kNumericDeclared;
    if (choice.fellBackToText) {
      result.notes.push_back(where + ", column " + std::to_string(i + 1) + " (" + column.utf8Name +
                             "): declared " + declared[i] + ", taken as " + ColumnTypeText(column) +
                             " for the values it holds");
    }
  }
}

// The fields: the table's names with --schema's fields or the types its
// declarations and values give.
void ChooseColumns(sqlite3* db, const std::string& shown, sqlite3_stmt* select,
                   const std::string& where, const SqliteImportOptions& options,
                   SqliteImportResult& result) {
  std::vector<CsvColumn>& columns = result.columns;
  columns = NamedColumns(select, where);
  if (options.schema) {
    if (options.schema->size() != columns.size()) {
      throw ToolError(where + " has " + Counted(columns.size(), "column") + ", --schema " +
                      Counted(options.schema->size(), "field"));
    }
    // Fields are matched by position alone: the schema's names replace the table's, and only the
    // counts have to agree.
    columns = *options.schema;
  }
  // When the schema gives every type, the survey is skipped and the table is read just once.
  const bool choose = std::any_of(columns.begin(), columns.end(), [](const CsvColumn& column) {
    return column.type == TFieldType::ftUnknown;
  });
  if (choose) ChooseTypes(db, shown, select, where, columns, result);
}

}  // namespace

// Returns a phrase with a leading space, ready to follow an error message.
std::string SqliteTableNames(const std::string& path) {
  Db db = OpenDb(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  return TableList(db.get());
}

bool IsSqliteFile(const std::string& path) {
  core::FileIo& io = core::CurrentFileIo();
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
  const int fd = io.Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  std::uint8_t header[sizeof kSqliteHeader] = {};
  std::size_t got = 0;
  // A read may return fewer bytes than asked, so it repeats until the header is full, the file
  // ends or an error occurs. A file under 16 bytes, an empty one included, is thus not a database.
  while (got < sizeof header) {
    const ssize_t n = io.Read(fd, header + got, sizeof header - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  io.Close(fd);
  return IsSqliteHeader(header, got);
}

bool IsSqliteHeader(const std::uint8_t* head, std::size_t size) {
  // The size is tested first, so a short buffer is never read past its end; bytes after the header
  // are ignored.
  return size >= sizeof kSqliteHeader &&
         std::equal(head, head + sizeof kSqliteHeader,
                    reinterpret_cast<const std::uint8_t*>(kSqliteHeader));
}

// The match ignores ASCII case, so "SQLite_x" counts as well. ExportSqliteTable returns false for
// such a name before it touches any file.
bool IsSqliteOwnName(const std::string& table) {
  return table.size() >= 7 && sqlite3_strnicmp(table.c_str(), "sqlite_", 7) == 0;
}

SqliteImportResult ImportSqliteTable(const std::string& path, const std::string& table,
                                     const SqliteImportOptions& options, RowSink* sink) {
  // One thread uses the connection: no lock around each call.
  Db db = OpenDb(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  const std::string& shown = options.name.empty() ? path : options.name;
  // Both readings see the same rows, whoever writes meanwhile.
  Exec(db.get(), shown, "BEGIN", "cannot read the table");
  // Declared after `db`, so it is finalized before the connection closes. That close also ends the
  // transaction, which has nothing to commit.
  Statement select = SelectAll(db.get(), shown, table);
  const std::string where = shown + ": table " + table;
  SqliteImportResult result;
  std::vector<CsvColumn>& columns = result.columns;
  ChooseColumns(db.get(), shown, select.get(), where, options, result);
  // Without a sink the caller learns the columns and notes, and `rows` stays 0.
  if (!sink) return result;

  sink->Begin(columns);
  // One set of cells is refilled for each row.
  std::vector<CellValue> values(columns.size());
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    // Counted before the cells are read, so an error in the first row says row 1.
    ++result.rows;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      try {
        if (ReadSqliteValue(select.get(), static_cast<int>(i), columns[i], options.lossy,
                            values[i])) {
          ++result.lossyValues;
        }
      } catch (const ValueError& e) {
        throw ToolError(RowWhere(where, result.rows, i, columns[i]) + ": " + e.what());
      }
    }
    try {
      sink->Row(values, static_cast<int>(result.rows));
    } catch (const InputError& e) {
      // The sink speaks of lines, as for a CSV file: here it is the row.
      const std::string what = e.what();
      const std::size_t reason = what.find(": ");
      throw ToolError(where + ", row " + std::to_string(result.rows) + ": " +
                      (reason == std::string::npos ? what : what.substr(reason + 2)));
    }
  }
  if (rc != SQLITE_DONE) FailDb(db.get(), shown, "cannot read the table");
  return result;
}

}  // namespace cdstool
