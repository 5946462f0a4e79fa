// cdstool import INPUT OUT [--schema COLUMNS] [--delimiter D] [--header typed|plain]
//                          [--no-header] [--comment C]
//                          [--encoding NAME] [--fill-missing] [--lossy] [--allow-empty]
//                          [--skip N] [--null TEXT]... [--lenient-quotes]
//                          [--print-schema] [--table NAME] [--force]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "ToolError.h"
#include "commands/Command.h"
#include "commands/UsableCores.h"
#include "core/Exceptions.h"
#include "csv/CsvImport.h"
#include "csv/CsvWriter.h"
#include "csv/DatasetCells.h"
#include "csv/DecodedInput.h"
#include "csv/EncodingGuess.h"
#include "csv/PipelinedSink.h"
#include "files/InputFile.h"
#include "files/OpenedInput.h"
#include "files/OutputFile.h"
#include "sqlite/SqliteTable.h"
#include "text/NumberText.h"
#include "text/Progress.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// Appends each checked row to a new dataset, a batch of rows in one call
// when they come in batches. A refusal by the dataset (an engine
// constraint) is reported at the row's line.
class DatasetSink : public RowSink {
 public:
  explicit DatasetSink(std::string out) : out_(std::move(out)) {}
  void Begin(const std::vector<CsvColumn>& columns) override {
    dataSet_ = CreateDataset(columns, out_);
  }
  void Row(std::vector<CellValue>& values, int line) override {
    try {
      AppendRecord(*dataSet_, values);
    } catch (const core::Exception& e) {
      throw InputError(line, 0, Utf8(e.Message()));
    }
  }
  void Rows(std::vector<std::vector<CellValue>>& rows, const std::vector<int>& lines,
            std::size_t count) override {
    const auto width = static_cast<std::size_t>(dataSet_->FieldCount());
    if (width == 0) return RowSink::Rows(rows, lines, count);
    values_.resize(count * width);
    for (std::size_t r = 0; r < count; ++r) {
      for (std::size_t f = 0; f < width; ++f) values_[r * width + f] = ViewOf(rows[r][f]);
    }
    std::size_t appended = 0;
    try {
      // The dataset is made here: its records are its base data, as the
      // save's merge of the log would make them.
      dataSet_->AppendRecords(values_, appended, expected_, data::TClientDataSet::Logging::kAsBase);
    } catch (const core::Exception& e) {
      throw InputError(lines[appended], 0, Utf8(e.Message()));
    }
  }
  void Expect(std::size_t rows) override { expected_ = rows; }
  data::TClientDataSet& DataSet() { return *dataSet_; }

 private:
  std::string out_;
  std::size_t expected_ = 0;
  std::vector<data::FieldView> values_;  // a batch's, pointing into its rows
  std::unique_ptr<data::TClientDataSet> dataSet_;
};

class ImportCommand : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "import",
        "Reads a CSV file (RFC 4180, UTF-8) or a table of a SQLite database into a new dataset "
        "file. Nothing is written unless every value fits its field.");
    sub->add_option("INPUT", input_,
                    "The CSV file (- for standard input): its first row is a header of name:type "
                    "values, or of plain names whose types are chosen from the values, unless "
                    "--schema or --no-header is given; or a SQLite database (told by its first "
                    "bytes)")
        ->required();
    sub->add_option(
        "OUT", out_,
        "The dataset file to write (\".xml\" gives the XML form; - writes standard output)");
    sub->add_option(
        "--schema", schema_,
        "The fields, as in \"t1:integer,name:string(24),amount:float\" (for a table, one for "
        "each of its columns); a name alone (\"code,name\") gets its type from the values; a "
        "name with a comma, colon, parenthesis or quote is written in double quotes "
        "(\"\"\"a,b\"\":integer\")");
    sub->add_option("--delimiter", delimiter_,
                    "The value separator: any single byte (a space, : ...), \\t or tab for a "
                    "tab; default a comma, a tab for a .tsv file")
        ->check(kDelimiterGiven);
    sub->add_option("--header", header_,
                    "typed (the default): a first row with a cell of the shape name:type "
                    "(v:string(10)) is a header of name:type values, and a type it cannot read "
                    "is an error; plain: its cells are names, colons and all, as in "
                    "--header plain of export")
        ->check(CLI::IsMember({"typed", "plain"}));
    sub->add_flag("--no-header", noHeader_,
                  "The first row is data: the fields are c1, c2, ... (or --schema's), their "
                  "types chosen from the values");
    sub->add_option("--comment", comment_,
                    "Skip the lines that start with this byte, as in --comment '#'");
    sub->add_option("--encoding", encoding_,
                    "The file's character encoding when not UTF-8: latin1, windows-1252, big5 "
                    "(read as code page 950) or any name iconv knows");
    sub->add_flag("--fill-missing", fillMissing_,
                  "Take rows with fewer values than the header, the missing ones null");
    sub->add_flag("--lossy", lossy_,
                  "Store \"?\" for characters code page 950 cannot hold and round times to "
                  "the millisecond, and say how many values changed");
    sub->add_flag("--allow-empty", allowEmpty_, "Accept a CSV file without records");
    sub->add_option("--skip", skipLines_,
                    "Skip the first N lines whatever they hold, as a title or a counts line "
                    "(line numbers still count them)")
        ->check(CLI::NonNegativeNumber);
    sub->add_option("--null", nullMarkers_,
                    "An unquoted value that stands for a null, as in --null NA (repeatable; "
                    "an empty value always is one)")
        ->allow_extra_args(false);
    sub->add_flag("--lenient-quotes", lenientQuotes_,
                  "Read stray quotes as other programs do: a quote inside an unquoted value is "
                  "a character, spaces around a quoted value are dropped and text after its "
                  "closing quote is kept; says how many values were read so");
    sub->add_flag("--force", force_, "Replace OUT when it exists");
    sub->add_flag("--print-schema", printSchema_,
                  "Print the fields as --schema takes them and write nothing");
    tableOption_ =
        sub->add_option("--table", table_, "The table or view to read from a SQLite database");
    return sub;
  }

  int Run() override {
    if (out_.empty() && !printSchema_) throw UsageError("import needs OUT (or --print-schema)");
    InputFile in(input_);
    std::optional<OutputFile> out;
    if (!out_.empty()) {
      out.emplace(out_);
      if (!printSchema_) out->Check(in, force_);
    }
    failureFile_.Set(in);
    // Choosing the types reads the input twice: standard input is kept in a
    // private file first (InputFile does it).
    std::optional<OpenedInput> input(std::in_place, in.Path(), in.Name());
    const std::vector<std::uint8_t>& head = input->Head();
    if (IsSqliteHeader(head.data(), head.size())) {
      input.reset();  // SQLite opens the database itself
      return ImportTable(in, out ? &*out : nullptr);
    }
    if (tableOption_->count() > 0)
      throw UsageError(in.Name() + " is not a SQLite database (--table needs one)");
    RefuseDatasetAsCsv(in, head);
    return ImportCsvFile(in, *input, out ? &*out : nullptr);
  }

 private:
  int ImportTable(InputFile& in, OutputFile* out) {
    if (tableOption_->count() == 0)
      throw UsageError(in.Name() + " is a SQLite database: --table names the table" +
                       SqliteTableNames(in.Path()));
    if (table_.empty()) throw UsageError("--table needs a name");
    std::optional<std::vector<CsvColumn>> schema;
    if (!schema_.empty()) schema = ParseSchema(schema_);
    SqliteImportOptions options;
    options.name = in.Name();
    options.schema = schema ? &*schema : nullptr;
    options.lossy = lossy_;
    std::optional<DatasetSink> sink;
    if (!printSchema_) sink.emplace(out_);
    const SqliteImportResult result =
        ImportSqliteTable(in.Path(), table_, options, sink ? &*sink : nullptr);
    for (const std::string& note : result.notes) PrintNotice(note);
    if (printSchema_) {
      WriteStandardOutput(SchemaText(result.columns) + "\n");
      return 0;
    }
    if (lossy_) {
      PrintNotice(in.Name() + ": " + CountOf(result.lossyValues, "value", "values") +
                  " changed by --lossy");
    }
    out->Save(sink->DataSet(), /*mergeChanges=*/true);
    return 0;
  }

  int ImportCsvFile(InputFile& in, const OpenedInput& file, OutputFile* out) {
    std::optional<std::vector<CsvColumn>> schema;
    if (!schema_.empty()) schema = ParseSchema(schema_);
    file.Fd();  // an input that could not be opened ends here
    // The last decoder opened, for its count of changed codes.
    std::shared_ptr<DecodedInput> decoder;
    const CsvOpener open = Opener(file, decoder);

    // Counted in the input's bytes, the share the reader reports done.
    const std::size_t inputSize = file.Size();
    Progress progress("import", inputSize, Progress::kBytes);
    CsvImportOptions options = ImportOptions(schema ? &*schema : nullptr);
    options.inputSize = inputSize;
    options.progress = [&progress, inputSize](double done) {
      progress.Update(static_cast<std::size_t>(done * static_cast<double>(inputSize)));
    };
    std::optional<DatasetSink> sink;
    if (!printSchema_) sink.emplace(out_);
    const CsvImportResult result =
        StoreRows(in, file, open, options, sink ? &*sink : nullptr, encoding_.empty());
    // A file read without a fault in the encoding named may still have been
    // another's: the characters stored would then be wrong without a word.
    if (!encoding_.empty()) {
      const std::string doubt = EncodingDoubt(EncodingSample(file.Fd()), encoding_);
      if (!doubt.empty()) PrintNotice(in.Name() + ": " + doubt);
    }
    ReportReading(in, result);
    if (printSchema_) {
      WriteStandardOutput(SchemaText(result.columns) + "\n");
      return 0;
    }
    ReportImport(in, result, decoder.get());
    progress.Waiting("import: saving");
    out->Save(sink->DataSet(), /*mergeChanges=*/true);
    return 0;
  }

  // Opens the input from its start for each pass, decoded when it is not
  // UTF-8; `decoder` is the last decoder made.
  CsvOpener Opener(const OpenedInput& file, std::shared_ptr<DecodedInput>& decoder) const {
    const char delimiter = ChooseDelimiter(delimiter_, input_ == "-" ? "" : input_);
    const char comment = ChooseComment(comment_, delimiter);
    const std::string encoding = InputEncoding(encoding_.empty() ? "UTF-8" : encoding_);
    const bool lossy = lossy_;
    const std::size_t skip = skipLines_;
    const bool lenient = lenientQuotes_;
    return [&file, &decoder, delimiter, comment, encoding, lossy, skip, lenient] {
      file.Rewind();
      std::unique_ptr<CsvReader> reader;
      if (encoding.empty()) {
        reader = std::make_unique<CsvReader>(file.Fd(), delimiter);
      } else {
        decoder = std::make_shared<DecodedInput>(file.Fd(), encoding, lossy);
        reader = std::make_unique<CsvReader>(
            [input = decoder](char* buffer, std::size_t bytes) {
              return input->Read(buffer, bytes);
            },
            delimiter);
      }
      reader->SetComment(comment);
      reader->SetSkipLines(skip);
      reader->SetLenientQuotes(lenient);
      return reader;
    };
  }

  CsvImportOptions ImportOptions(const std::vector<CsvColumn>* schema) const {
    CsvImportOptions options;
    options.schema = schema;
    options.noHeader = noHeader_;
    options.lossy = lossy_;
    options.allowEmpty = allowEmpty_;
    options.fillMissing = fillMissing_;
    options.plainHeader = header_ == "plain";
    options.nullMarkers = nullMarkers_;
    options.threads = UsableCores();
    return options;
  }

  // Reads every row, handing them to `sink` (none: the schema alone) on a
  // second thread. A refusal of text that is not UTF-8, when no encoding was
  // named, says which encoding the file looks like.
  static CsvImportResult StoreRows(InputFile& in, const OpenedInput& file, const CsvOpener& open,
                                   const CsvImportOptions& options, DatasetSink* sink, bool utf8) {
    std::optional<PipelinedSink> pipeline;
    if (sink) pipeline.emplace(*sink);
    try {
      CsvImportResult result;
      try {
        result = ImportCsv(open, options, pipeline ? &*pipeline : nullptr);
      } catch (const InputError&) {
        // The rows before the fault are stored first: a refusal among them
        // comes earlier in the file and is the one to report.
        if (pipeline) pipeline->Finish();
        throw;
      }
      if (pipeline) pipeline->Finish();
      return result;
    } catch (const InputError& e) {
      std::string message = in.Name() + ": " + e.what();
      if (utf8 && SaysNotUtf8(e.what())) {
        message += EncodingHint(GuessEncoding(EncodingSample(file.Fd())));
      }
      throw ToolError(message);
    }
  }

  // How the text was read where it was not plain CSV, said also with
  // --print-schema.
  static void ReportReading(InputFile& in, const CsvImportResult& result) {
    for (const std::string& renamed : result.renamedFields) {
      PrintNotice(in.Name() + ": header: " + renamed);
    }
    if (result.blankLines > 0) {
      PrintNotice(in.Name() + ": " + CountOf(result.blankLines, "blank line", "blank lines") +
                  " skipped");
    }
    if (result.lenientValues > 0) {
      PrintNotice(in.Name() + ": " + CountOf(result.lenientValues, "value", "values") +
                  " with stray quotes or spaces read by --lenient-quotes, the first at line " +
                  std::to_string(result.firstLenientLine) + ", column " +
                  std::to_string(result.firstLenientColumn));
    }
  }

  // What the import chose or changed on its own, said before the save.
  void ReportImport(InputFile& in, const CsvImportResult& result,
                    const DecodedInput* decoder) const {
    // A schema is reported only when types were chosen from the values. Its text is in the form
    // --schema takes, so it can be given back on a later run.
    if (result.inferred) {
      PrintNotice(in.Name() + ": schema: " + SchemaText(result.columns));
    }
    if (result.filledRows > 0) {
      PrintNotice(in.Name() + ": " + CountOf(result.filledRows, "short row", "short rows") +
                  " filled with nulls");
    }
    // The two notices below concern --lossy alone. The first is printed even when the count is
    // zero, which tells the user that nothing was changed.
    if (!lossy_) return;
    PrintNotice(in.Name() + ": " + CountOf(result.lossyValues, "value", "values") +
                " changed by --lossy");
    // These changes are counted by the decoder, apart from the values counted in the import
    // result, so they get a notice of their own.
    if (decoder && decoder->ChangedCodes() > 0) {
      PrintNotice(in.Name() + ": " + CountOf(decoder->ChangedCodes(), "code", "codes") +
                  " stored as the other code of the character by --lossy");
    }
  }

  std::string input_;
  std::string out_;
  std::string schema_;
  std::string delimiter_;
  std::string comment_;
  std::string encoding_;
  std::string table_;
  std::string header_ = "typed";
  bool noHeader_ = false;
  bool lossy_ = false;
  bool allowEmpty_ = false;
  bool force_ = false;
  bool fillMissing_ = false;
  bool printSchema_ = false;
  std::size_t skipLines_ = 0;
  std::vector<std::string> nullMarkers_;
  bool lenientQuotes_ = false;
  CLI::Option* tableOption_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> MakeImportCommand() { return std::make_unique<ImportCommand>(); }

}  // namespace cdstool
