#pragma once
// SQLite doing the job of the program's command on the same records: the
// whole table written to a database file and every row read back in order
// of t1. Debian's libsqlite3 with its default settings, so the write has
// its rollback journal and its flushes, and the read sorts without an
// index, as the dataset orders on t1 at every open.

#include <string>

#include "study/StudyRecords.h"

namespace cdstool {

class SqliteJob {
 public:
  // `path`: the database file (system encoding); it is replaced each run.
  SqliteJob(const StudyRecords& records, std::string path);

  // One run, timed whole: remove the old file, write the table in one
  // transaction, read it back ordered. Returns the milliseconds. Throws
  // ToolError with SQLite's message for any failure (a full disk among
  // them), or when the read does not give back every record.
  double Run();

  // "SQLite 3.40.1", from the library actually loaded.
  static std::string Version();
  // What one run does, statement by statement, for the report.
  static std::string Description(bool stringT1);
  // The settings the first write found in force, as SQLite reports them:
  // "journal_mode delete, synchronous FULL". Empty before the first run.
  const std::string& Settings() const { return settings_; }

 private:
  void Write();
  void ReadOrdered();

  const StudyRecords& records_;
  std::string path_;
  std::string settings_;
};

}  // namespace cdstool
