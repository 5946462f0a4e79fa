// The peer a user would pick instead: SQLite doing the same job. The job
// writes the table to its file and reads it back in order of t1; the
// ordered read alone opens the file and steps through
// SELECT * FROM t ORDER BY t1, reading every column. Each with and
// without an index on t1.
#include <sqlite3.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "Baselines.h"
#include "SchemaData.h"

namespace bench {
namespace {

// Takes the result of sqlite3_step as well as of open, prepare and exec, so SQLITE_ROW and
// SQLITE_DONE pass beside SQLITE_OK. With a null `db` the text comes from the code alone.
void Ok(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite %s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::abort();
  }
}

// 10000 rows give t10000.db, or t10000i.db with the index. Job and Read share a path for equal
// arguments, so each writes the table itself before reading it.
std::string DbFor(size_t n, bool indexed) {
  return ScratchFolder() + "/t" + std::to_string(n) + (indexed ? "i" : "") + ".db";
}

void WriteTable(const std::string& path, const SchemaRows& rows, bool indexed) {
  // CREATE TABLE would fail on a file left by an earlier run or iteration; removing an absent file
  // is no error.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  Ok(sqlite3_open(path.c_str(), &db), db, "open");
  // BEGIN stays open past this call, so all the inserts form one transaction instead of one commit
  // per row.
  Ok(sqlite3_exec(db,
                  "CREATE TABLE t(t1 INTEGER, name TEXT, amount REAL, qty INTEGER, created REAL, "
                  "note TEXT, flag INTEGER); BEGIN",
                  nullptr, nullptr, nullptr),
     db, "create");
  sqlite3_stmt* insert = nullptr;
  Ok(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?,?,?,?,?,?,?)", -1, &insert, nullptr), db,
     "prepare");
  for (size_t i = 0; i < rows.size(); ++i) {
    sqlite3_bind_int(insert, 1, rows.t1[i]);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so `rows` must stay unchanged
    // until the row has been stepped.
    sqlite3_bind_text(insert, 2, rows.name[i].data(), static_cast<int>(rows.name[i].size()),
                      SQLITE_STATIC);
    sqlite3_bind_double(insert, 3, rows.amount[i]);
    sqlite3_bind_int(insert, 4, rows.qty[i]);
    sqlite3_bind_double(insert, 5, rows.created[i]);
    if (rows.note_null[i]) {
      sqlite3_bind_null(insert, 6);
    } else {
      sqlite3_bind_text(insert, 6, rows.note[i].data(), static_cast<int>(rows.note[i].size()),
                        SQLITE_STATIC);
    }
    sqlite3_bind_int(insert, 7, rows.flag[i] ? 1 : 0);
    Ok(sqlite3_step(insert), db, "insert");
    // A stepped statement must be reset before it takes new bindings.
    sqlite3_reset(insert);
  }
  // Must come before the close, which returns SQLITE_BUSY while a statement is still open.
  sqlite3_finalize(insert);
  // The index is built once over the finished table, not updated at each insert, and its cost
  // counts as part of the write.
  Ok(sqlite3_exec(db, indexed ? "CREATE INDEX t_t1 ON t(t1); COMMIT" : "COMMIT", nullptr, nullptr,
                  nullptr),
     db, "commit");
  // After a successful close the handle is gone, so null is passed in place of `db`.
  Ok(sqlite3_close(db), nullptr, "close");
}

// Folds every column into the sum so that each value is really fetched; the caller keeps the
// result alive.
int64_t OrderedRead(const std::string& path) {
  sqlite3* db = nullptr;
  Ok(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  sqlite3_stmt* select = nullptr;
  Ok(sqlite3_prepare_v2(db, "SELECT * FROM t ORDER BY t1", -1, &select, nullptr), db, "prepare");
  int64_t sum = 0;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    sum += sqlite3_column_int(select, 0);
    // A three-byte name adds 3 + 1 = 4.
    sum += sqlite3_column_bytes(select, 1) + (sqlite3_column_text(select, 1) != nullptr);
    sum += static_cast<int64_t>(sqlite3_column_double(select, 2));
    sum += sqlite3_column_int(select, 3);
    sum += static_cast<int64_t>(sqlite3_column_double(select, 4));
    sum += sqlite3_column_text(select, 5) != nullptr ? sqlite3_column_bytes(select, 5) : 0;
    sum += sqlite3_column_int(select, 6);
  }
  // The loop also ends on an error; only SQLITE_DONE means that all rows were read.
  Ok(rc, db, "select");
  sqlite3_finalize(select);
  sqlite3_close(db);
  return sum;
}

// The rows are obtained before the loop, so the timing covers only writing and reading back.
void Job(benchmark::State& state, bool indexed) {
  const auto n = static_cast<size_t>(state.range(0));
  const SchemaRows& rows = Rows(n, false);
  const std::string path = DbFor(n, indexed);
  for (auto _ : state) {
    WriteTable(path, rows, indexed);
    benchmark::DoNotOptimize(OrderedRead(path));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

// The file is written once, outside the timing; each iteration opens it anew.
void Read(benchmark::State& state, bool indexed) {
  const auto n = static_cast<size_t>(state.range(0));
  const std::string path = DbFor(n, indexed);
  WriteTable(path, Rows(n, false), indexed);
  for (auto _ : state) benchmark::DoNotOptimize(OrderedRead(path));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void SqliteJob(benchmark::State& state) { Job(state, false); }
void SqliteJobIndexed(benchmark::State& state) { Job(state, true); }
void SqliteOrderedRead(benchmark::State& state) { Read(state, false); }
void SqliteOrderedReadIndexed(benchmark::State& state) { Read(state, true); }

// The initializer runs before main, registering 4 sizes x 4 jobs = 16 benchmarks. Real time is
// used so that waiting on the disk counts.
const bool kRegistered = [] {
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> jobs[] = {
      {"SqliteJob", SqliteJob},
      {"SqliteJobIndexed", SqliteJobIndexed},
      {"SqliteOrderedRead", SqliteOrderedRead},
      {"SqliteOrderedReadIndexed", SqliteOrderedReadIndexed},
  };
  for (int64_t n : {10000, 100000, 1000000, 5000000}) {
    for (const auto& [name, fn] : jobs) {
      benchmark::RegisterBenchmark(name, fn)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
}  // namespace bench
