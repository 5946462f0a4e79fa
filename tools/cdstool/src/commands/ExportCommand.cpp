// cdstool export FILE [--out CSV] [--delimiter D] [--header typed|plain] [--lossy]
//                    | [--sqlite DB [--table NAME] [--force]]

#include <cstdio>

#include "ToolError.h"
#include "commands/DatasetCommand.h"
#include "commands/UsableCores.h"
#include "core/Paths.h"
#include "csv/CsvExport.h"
#include "csv/CsvWriter.h"
#include "files/DatasetIo.h"
#include "files/FileReasons.h"
#include "files/InputFile.h"
#include "files/OutputFile.h"
#include "sqlite/SqliteTable.h"
#include "text/NumberText.h"
#include "text/Progress.h"

namespace cdstool {

namespace {

// Under --lossy the count is printed even when it is 0, which tells the user that no value had to
// change.
void PrintLossyCount(const std::string& input, std::size_t changed) {
  PrintNotice(input + ": " + CountOf(changed, "value", "values") + " changed by --lossy");
}

// Writes the records of one dataset as CSV or as a SQLite table. Run checks the target and the
// delimiter before it opens the dataset, so a bad argument ends the command before the whole read.
// The CSV path sends its bytes through OutputFile, while the SQLite path uses OutputFile for the
// check alone and hands the database path to ExportSqliteTable.
class ExportCommand : public DatasetCommand {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "export",
        "Writes a dataset's records as CSV (UTF-8, a header row of name:type values, or of "
        "names only with --header plain), in the file's own order, or as a table of a SQLite "
        "database.");
    AddInput(sub, "FILE", "The dataset file (- reads standard input)");
    CLI::Option* out =
        sub->add_option("--out", out_, "The CSV file to write (default and -: standard output)");
    sub->add_option("--delimiter", delimiter_,
                    "The value separator: any single byte (a space, : ...), \\t or tab for a "
                    "tab; default a comma, a tab when --out ends in .tsv")
        ->check(kDelimiterGiven);
    CLI::Option* header =
        sub->add_option("--header", header_,
                        "typed (the default): name:type values, which import reads back into the "
                        "same fields; plain: the names only, for other programs (spreadsheets, "
                        "pandas, csvkit, Miller)")
            ->check(CLI::IsMember({"typed", "plain"}));
    sub->add_flag("--lossy", lossy_,
                  "Write texts that would not come back as their bytes (bytes that are not code "
                  "page 950 text as \"?\", a second code of a character as the character) and "
                  "say how many, instead of refusing them");
    CLI::Option* sqlite =
        sub->add_option("--sqlite", sqlite_, "Write a table of this SQLite database instead");
    tableOption_ =
        sub->add_option("--table", table_,
                        "The table --sqlite writes (default: FILE's name without its extension)");
    tableOption_->needs(sqlite);
    sub->add_flag("--force", force_, "With --sqlite: replace a table of that name")->needs(sqlite);
    // CLI11 applies an exclusion both ways, so --sqlite together with --out or --header is a parse
    // error in whatever order they come.
    sqlite->excludes(out);
    sqlite->excludes(header);
    return sub;
  }

  int Run() override {
    // count() tells an empty --table from one not given; the text alone is empty in both cases.
    // The pointer is set by Register, which must have run before.
    if (tableOption_->count() > 0 && table_.empty()) throw UsageError("--table needs a name");
    InputFile& in = Input();
    const bool toSqlite = !sqlite_.empty();
    // With neither --sqlite nor --out the name becomes "-", standard output.
    OutputFile out(toSqlite ? sqlite_ : (out_.empty() ? "-" : out_));
    // The forced check covers an existing database too. There --force has a narrower meaning: it
    // is passed on as options.replace and concerns the one table.
    out.Check(in, /*force=*/true);  // export replaces an existing CSV file
    if (toSqlite) RefuseUnwritableDatabase(sqlite_);
    const char delimiter = ChooseDelimiter(delimiter_, out_);
    // Held in an optional so that this display, which has no total yet, can be ended before the
    // one that counts records begins.
    std::optional<Progress> reading(std::in_place, "export", 0);
    reading->Waiting("export: reading");
    data::TClientDataSet& dataSet = Dataset().DataSet();
    if (toSqlite) {
      reading.reset();
      Progress writing("export", static_cast<std::size_t>(dataSet.RecordCount()));
      // The default comes from the name on the command line, not from in.Path(), which for a
      // stream is a copy's path: orders.cds gives the table orders.
      const std::string table = tableOption_->count() > 0 ? table_ : core::StemOf(InputGiven());
      if (table.empty()) throw UsageError("--table needs a name (FILE's name gives none)");
      SqliteExportOptions options;
      options.replace = force_;
      options.lossy = lossy_;
      options.progress = &writing;
      // False means the table was skipped, not that the export failed: the notice says so, no
      // --lossy count follows and the exit code stays 0.
      if (!ExportSqliteTable(dataSet, sqlite_, table, options)) {
        PrintNotice(sqlite_ + ": table " + table +
                    " skipped: names beginning with sqlite_ are SQLite's own");
      } else if (lossy_) {
        PrintLossyCount(in.Name(), options.changed);
      }
      return 0;
    }
    // A file is replaced whole when it is done, so a failure leaves no
    // half-written CSV; a stream (standard output, /dev/stdout, a pipe) is
    // written as the records are read.
    reading.reset();
    CsvExportOptions options;
    options.delimiter = delimiter;
    options.plainHeader = header_ == "plain";
    options.lossy = lossy_;
    options.threads = UsableCores();
    const std::size_t changed = WriteCsv(dataSet, options, out);
    // An exception in WriteCsv bypasses this call, so a partly written file is not put in place of
    // the old one. The --lossy count comes after it and therefore speaks of finished output.
    out.Finish();
    if (lossy_) PrintLossyCount(in.Name(), changed);
    return 0;
  }

 private:
  static std::size_t WriteCsv(data::TClientDataSet& dataSet, const CsvExportOptions& options,
                              OutputFile& out) {
    // Local to this function, so the progress display has ended by the time Run finishes the file
    // and prints its notice.
    Progress progress("export", static_cast<std::size_t>(dataSet.RecordCount()));
    return WriteDatasetCsv(
        dataSet, options, [&out](std::string_view bytes) { out.Write(bytes.data(), bytes.size()); },
        progress);
  }

  std::string out_;
  std::string delimiter_;
  std::string header_ = "typed";
  bool lossy_ = false;
  std::string sqlite_;
  std::string table_;
  bool force_ = false;
  CLI::Option* tableOption_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() { return std::make_unique<ExportCommand>(); }

}  // namespace cdstool
