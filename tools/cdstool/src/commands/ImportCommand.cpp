// cdstool import CSV OUT [--schema COLUMNS] [--lossy] [--allow-empty] [--force]

#include <optional>

#include "../Command.h"
#include "../CsvImport.h"
#include "../DatasetIo.h"
#include "../Progress.h"
#include "../ToolError.h"
#include "core/Exceptions.h"
#include "core/Files.h"

namespace cdstool {

namespace {

// Appends each checked row to a new dataset. A refusal by the dataset (an
// engine constraint) is reported at the row's line.
class DatasetSink : public RowSink {
 public:
  explicit DatasetSink(std::string out) : out_(std::move(out)) {}
  void Begin(const std::vector<CsvColumn>& columns) override {
    dataSet_ = CreateDataset(columns, out_);
  }
  void Row(const std::vector<CellValue>& values, int line) override {
    try {
      AppendRecord(*dataSet_, values);
    } catch (const core::Exception& e) {
      throw InputError(line, 0, Utf8(e.Message()));
    }
  }
  data::TClientDataSet& DataSet() { return *dataSet_; }

 private:
  std::string out_;
  std::unique_ptr<data::TClientDataSet> dataSet_;
};

class ImportCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub =
        app.add_subcommand("import",
                           "Reads a CSV file (RFC 4180, UTF-8) into a new dataset file. Nothing is "
                           "written unless every value fits its field.");
    sub->add_option("CSV", csv_,
                    "The CSV file; its first row is a header of name:type values "
                    "unless --schema is given; - reads standard input")
        ->required();
    sub->add_option(
           "OUT", out_,
           "The dataset file to write (\".xml\" gives the XML form; - writes standard output)")
        ->required();
    sub->add_option("--schema", schema_,
                    "The fields, as in \"t1:integer,name:string(24),amount:float\"");
    sub->add_flag("--lossy", lossy_, "Store \"?\" for characters code page 950 cannot hold");
    sub->add_flag("--allow-empty", allowEmpty_, "Accept a CSV file without records");
    sub->add_flag("--force", force_, "Replace OUT when it exists");
    return sub;
  }

  int Run() override {
    std::optional<std::vector<CsvColumn>> schema;
    if (!schema_.empty()) schema = ParseSchema(schema_);
    InputFile in(csv_);
    OutputFile out(out_);
    out.Check(in, force_);
    subject_.Set(in);
    const core::Bytes bytes = core::ReadWholeFile(core::FromSystemPath(in.Path()));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    Progress progress("import", text.size());
    CsvImportOptions options;
    options.schema = schema ? &*schema : nullptr;
    options.lossy = lossy_;
    options.allowEmpty = allowEmpty_;
    options.progress = [&progress](std::size_t done, std::size_t) { progress.Update(done); };
    DatasetSink sink(out_);
    try {
      ImportCsv(text, options, sink);
    } catch (const InputError& e) {
      throw ToolError(in.Name() + ": " + e.what());
    }
    out.Save(sink.DataSet(), /*mergeChanges=*/true);
    return 0;
  }

 private:
  std::string csv_;
  std::string out_;
  std::string schema_;
  bool lossy_ = false;
  bool allowEmpty_ = false;
  bool force_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeImportCommand() { return std::make_unique<ImportCommand>(); }

}  // namespace cdstool
