// cdstool export FILE [--out CSV]

#include <cstdio>

#include "../Command.h"
#include "../CsvWriter.h"
#include "../DatasetIo.h"
#include "../Progress.h"
#include "../ToolError.h"
#include "core/Files.h"

namespace cdstool {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

class ExportCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "export",
        "Writes a dataset's records as CSV (UTF-8, a header row of name:type values), "
        "in the file's own order.");
    sub->add_option("FILE", file_, "The dataset file (- reads standard input)")->required();
    sub->add_option("--out", out_, "The CSV file to write (default and -: standard output)");
    return sub;
  }

  int Run() override {
    InputFile in(file_);
    OutputFile out(out_.empty() ? "-" : out_);
    out.Check(in, /*force=*/true);  // export replaces an existing CSV file
    subject_.Set(in);
    OpenedDataset opened(in.Path());
    data::TClientDataSet& dataSet = opened.DataSet();
    const std::vector<CsvColumn> columns = DatasetColumns(dataSet);

    std::string csv;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) csv += ',';
      AppendCsvValue(
          csv, columns[i].utf8Name + ":" + ColumnTypeName(columns[i].type, columns[i].size), false);
    }
    AppendCsvRecordEnd(csv);

    Progress progress("export", static_cast<std::size_t>(dataSet.RecordCount()));
    CellValue value;
    std::string text;
    std::size_t record = 0;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      ++record;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) csv += ',';
        ReadField(dataSet.Fields(static_cast<int>(i)), value);
        if (value.kind == CellValue::kNull) continue;  // a null is an empty unquoted value
        try {
          FormatCell(columns[i], value, text);
        } catch (const ValueError& e) {
          throw ToolError(in.Name() + ": record " + std::to_string(record) + ", field " +
                          columns[i].utf8Name + ": " + e.what());
        }
        AppendCsvValue(csv, text, /*quoteEmpty=*/true);
      }
      AppendCsvRecordEnd(csv);
      if (out.Streams() && csv.size() >= kFlushSize) WriteOut(out, csv);
      if (record % 1024 == 0) progress.Update(record);
    }
    // A file is written whole in one step, so a failure leaves no
    // half-written CSV.
    out.Replace(csv.data(), csv.size());
    return 0;
  }

 private:
  static void WriteOut(OutputFile& out, std::string& csv) {
    out.Write(csv.data(), csv.size());
    csv.clear();
  }

  std::string file_;
  std::string out_;
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() { return std::make_unique<ExportCommand>(); }

}  // namespace cdstool
