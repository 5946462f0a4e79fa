// cdstool export FILE [--out CSV] [--delimiter D] [--header typed|plain] [--lossy]
//                    | [--sqlite DB [--table NAME]]

#include <cstdio>
#include <optional>

#include "ToolError.h"
#include "commands/Command.h"
#include "csv/CsvExport.h"
#include "csv/CsvWriter.h"
#include "files/CommandFiles.h"
#include "files/DatasetIo.h"
#include "files/StreamedFile.h"
#include "sqlite/SqliteTable.h"
#include "text/Progress.h"

namespace cdstool {

namespace {

// The name of a file without its folder and its last extension.
std::string Stem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

class ExportCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "export",
        "Writes a dataset's records as CSV (UTF-8, a header row of name:type values, or of "
        "names only with --header plain), in the file's own order, or as a table of a SQLite "
        "database.");
    sub->add_option("FILE", file_, "The dataset file (- reads standard input)")->required();
    CLI::Option* out =
        sub->add_option("--out", out_, "The CSV file to write (default and -: standard output)");
    sub->add_option("--delimiter", delimiter_,
                    "The value separator: any single byte (a space, : ...), \\t or tab for a "
                    "tab; default a comma, a tab when --out ends in .tsv");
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
    sub->add_option("--table", table_,
                    "The table --sqlite writes (default: FILE's name without its extension)")
        ->needs(sqlite);
    sqlite->excludes(out);
    sqlite->excludes(header);
    return sub;
  }

  int Run() override {
    InputFile in(file_);
    const bool toSqlite = !sqlite_.empty();
    OutputFile out(toSqlite ? sqlite_ : (out_.empty() ? "-" : out_));
    out.Check(in, /*force=*/true);  // export replaces an existing CSV file
    subject_.Set(in);
    const char delimiter = ChooseDelimiter(delimiter_, out_);
    OpenedDataset opened(in.Path());
    data::TClientDataSet& dataSet = opened.DataSet();
    if (toSqlite) {
      ExportSqliteTable(dataSet, sqlite_, table_.empty() ? Stem(file_) : table_);
      return 0;
    }
    // A file is written whole in one step, so a failure leaves no
    // half-written CSV; a stream (standard output, /dev/stdout, a pipe) is
    // written as the records are read.
    std::optional<StreamedFile> file;
    if (!out.Streams()) file.emplace(out_);
    CsvExportOptions options;
    options.delimiter = delimiter;
    options.plainHeader = header_ == "plain";
    options.lossy = lossy_;
    const std::size_t changed = WriteCsv(dataSet, options, file ? &*file : nullptr, out);
    if (file) {
      file->Commit();
    } else {
      out.Replace(nullptr, 0);  // flushes the stream
    }
    if (lossy_) {
      std::fprintf(stderr, "cdstool: %s: %zu %s changed by --lossy\n", in.Name().c_str(), changed,
                   changed == 1 ? "value" : "values");
    }
    return 0;
  }

 private:
  static std::size_t WriteCsv(data::TClientDataSet& dataSet, const CsvExportOptions& options,
                              StreamedFile* file, OutputFile& stream) {
    Progress progress("export", static_cast<std::size_t>(dataSet.RecordCount()));
    return WriteDatasetCsv(
        dataSet, options,
        [file, &stream](std::string_view bytes) {
          if (file) {
            file->Write(bytes);
          } else {
            stream.Write(bytes.data(), bytes.size());
          }
        },
        progress);
  }

  std::string file_;
  std::string out_;
  std::string delimiter_;
  std::string header_ = "typed";
  bool lossy_ = false;
  std::string sqlite_;
  std::string table_;
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() { return std::make_unique<ExportCommand>(); }

}  // namespace cdstool
