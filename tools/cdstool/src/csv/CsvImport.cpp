#include "csv/CsvImport.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_set>

#include "ToolError.h"
#include "core/TextRules.h"
#include "csv/BlockInference.h"
#include "csv/BlockLoad.h"
#include "csv/RecordChecks.h"
#include "csv/TypeInference.h"

namespace cdstool {

namespace {

// Refuses a name used twice, regardless of ASCII letter case.
class NameSet {
 public:
  void Add(const CsvColumn& column, const CsvCell& cell, int index) {
    if (!Take(column.utf8Name)) {
      throw InputError(cell.line, index, "the field \"" + column.utf8Name + "\" is named twice");
    }
  }
  // False when the name is used already.
  bool Take(const std::string& utf8Name) {
    core::String name;
    if (!core::TryFromUtf8(utf8Name, name)) return true;  // refused as a name later
    return names_.insert(core::FoldedName(name.view())).second;
  }

 private:
  std::unordered_set<std::string> names_;
};

// The name a plain header's cell gets as other programs name it: X1 for an
// empty first cell (as R writes its row names), name.1 for a second "name".
// Notes each change in `renamed`.
std::string UniqueName(const CsvCell& cell, int index, NameSet& names,
                       std::vector<std::string>& renamed) {
  if (cell.text.empty()) {
    std::string name = "X" + std::to_string(index);
    for (int n = 1; !names.Take(name); ++n)
      name = "X" + std::to_string(index) + "." + std::to_string(n);
    renamed.push_back("column " + std::to_string(index) + " has no name: " + name);
    return name;
  }
  if (names.Take(cell.text)) return cell.text;
  std::string name;
  for (int n = 1; name.empty() || !names.Take(name); ++n)
    name = cell.text + "." + std::to_string(n);
  renamed.push_back("column " + std::to_string(index) + " repeats \"" + cell.text + "\": " + name);
  return name;
}

// A header of name:type values when any cell has that shape (then all must
// be, and a type it cannot read is an error at its cell); otherwise, or when
// `plain`, names whose types are inferred. Sets `typed`. A plain header's
// empty and repeated names are named anew (noted in `renamed`); a typed
// header is this tool's own and is refused for them.
std::vector<CsvColumn> HeaderColumns(const std::vector<CsvCell>& cells, bool plain, bool& typed,
                                     std::vector<std::string>& renamed) {
  typed = false;
  for (std::size_t i = 0; i < cells.size() && !plain; ++i) {
    if (!HasTypeShape(cells[i].text)) continue;
    try {
      ParseCsvColumn(cells[i].text);
      typed = true;
    } catch (const std::invalid_argument& e) {
      throw InputError(cells[i].line, static_cast<int>(i + 1),
                       std::string("the header needs name:type values: ") + e.what() +
                           " (--header plain takes the cells as names)");
    }
  }
  std::vector<CsvColumn> columns;
  NameSet names;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    const CsvCell& cell = cells[i];
    try {
      columns.push_back(typed ? ParseCsvColumn(cell.text)
                              : ParseCsvName(UniqueName(cell, index, names, renamed)));
    } catch (const std::invalid_argument& e) {
      throw InputError(
          cell.line, index,
          std::string(typed ? "the header needs name:type values: " : "the header's names: ") +
              e.what());
    }
    if (typed) names.Add(columns.back(), cell, index);
  }
  return columns;
}

// A first row that names the schema's fields, in order; a plain header's
// empty and repeated names as they are named anew, so that the schema
// --print-schema printed for it takes the header again.
bool IsHeaderOf(const std::vector<CsvColumn>& schema, const std::vector<CsvCell>& cells) {
  if (cells.size() != schema.size()) return false;
  NameSet names;
  std::vector<std::string> renamed;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string& text = cells[i].text;
    const std::string& name = schema[i].utf8Name;
    const bool bare =
        SameFieldName(UniqueName(cells[i], static_cast<int>(i + 1), names, renamed), name);
    const bool typed = text.size() > name.size() && text[name.size()] == ':' &&
                       SameFieldName(std::string_view(text).substr(0, name.size()), name);
    if (!bare && !typed) return false;
  }
  return true;
}

// How many bytes of UTF-8 a value of `column` can have at most, so that a
// huge value is refused as it arrives rather than after it is read.
CsvReader::SizeLimit SizeLimitOf(const CsvColumn& column) {
  CsvReader::SizeLimit limit;
  const std::string type = ColumnTypeName(column.type, column.size);
  const auto size = static_cast<std::size_t>(column.size);
  switch (column.type) {
    case data::TFieldType::ftMemo:
    case data::TFieldType::ftBlob:
    case data::TFieldType::ftUnknown:  // to be chosen: any text may come
      return limit;
    case data::TFieldType::ftString:      // a byte of code page 950 is at most 3 of UTF-8
    case data::TFieldType::ftWideString:  // so is a UTF-16 unit
      limit.bytes = 3 * size;
      break;
    default:
      limit.bytes = 1024;  // far beyond any number or date written out
      break;
  }
  limit.reason = "longer than " + type + " can hold";
  return limit;
}

// A header cell holds a name of at most 1024 bytes of code page 950 and a
// type name.
constexpr std::size_t kMaxHeaderCell = 3 * 1024 + 64;

class ImportRun {
 public:
  ImportRun(const CsvOpener& open, const CsvImportOptions& options)
      : open_(open), options_(options) {}

  CsvImportResult Run(RowSink* sink) {
    std::unique_ptr<CsvReader> reader = Start();
    if (result_.inferred) {
      const bool firstIsData = pending_;
      Infer(*reader);
      if (!sink) {
        NoteLenient(*reader);
        return result_;
      }
      reader = open_();
      result_.blankLines = 0;
      NextRecord(*reader, firstWidth_);  // the first row again
      pending_ = firstIsData;
      if (pending_) MarkNulls();
      passes_ = 2;
      pass_ = 1;
    } else if (!sink) {
      NoteLenient(*reader);
      return result_;
    }
    Load(*reader, *sink);
    NoteLenient(*reader);
    return result_;
  }

 private:
  // Where the fields come from, for a row of another width.
  std::string_view FieldsFrom() const {
    if (options_.schema) return "the schema";
    return options_.noHeader ? "the widest row" : "the header";
  }

  // The block readers' settings, as this run checks its records.
  BlockOptions Blocks() const {
    BlockOptions blocks;
    blocks.threads = options_.threads;
    blocks.blockBytes = options_.blockBytes;
    blocks.fillMissing = options_.fillMissing;
    blocks.fields = FieldsFrom();
    blocks.nullMarkers = &options_.nullMarkers;
    return blocks;
  }

  // Opens the input and takes its first row, a header or not.
  std::unique_ptr<CsvReader> Start() {
    std::unique_ptr<CsvReader> reader = open_();
    // The header is checked for the field limit as it is read, and its
    // names for their length; with a schema the first row may be data.
    reader->SetMaxValues(kMaxCsvColumns);
    std::vector<CsvReader::SizeLimit> limits;
    if (options_.schema) {
      for (const CsvColumn& column : *options_.schema) {
        limits.push_back(SizeLimitOf(column));
        if (!options_.noHeader) limits.back().bytes = std::max(limits.back().bytes, kMaxHeaderCell);
      }
    }
    if (!options_.noHeader) {
      reader->SetSizeLimits(std::move(limits), {kMaxHeaderCell, "too long for a field name"});
    } else if (options_.schema) {
      reader->SetSizeLimits(std::move(limits), {});
    }
    // Blank lines before a header are skipped; a file without one may be
    // of a single column, whose blank line is a null.
    firstWidth_ = options_.noHeader ? (options_.schema ? options_.schema->size() : 0) : kAnyWidth;
    if (!NextRecord(*reader, firstWidth_)) {
      throw InputError(1, 1,
                       options_.schema || options_.noHeader
                           ? "the file is empty: it holds no records"
                           : "the file is empty: it needs a header row of "
                             "field names and records after it");
    }
    // Without a header or a schema each row may widen the fields.
    if (!options_.noHeader || options_.schema) {
      reader->SetMaxValues(std::numeric_limits<std::size_t>::max());
    }
    reader->SetSizeLimits({});
    headerLine_ = reader->RecordLine();
    if (options_.schema) {
      result_.columns = *options_.schema;
      pending_ = options_.noHeader || !IsHeaderOf(result_.columns, cells_);
      if (pending_) MarkNulls();
    } else if (options_.noHeader) {
      for (std::size_t i = 0; i < cells_.size(); ++i) {
        result_.columns.push_back(ParseCsvName("c" + std::to_string(i + 1)));
      }
      pending_ = true;
      MarkNulls();
    } else {
      bool typed = false;
      result_.columns = HeaderColumns(cells_, options_.plainHeader, typed, result_.renamedFields);
    }
    result_.inferred = std::any_of(
        result_.columns.begin(), result_.columns.end(),
        [](const CsvColumn& column) { return column.type == data::TFieldType::ftUnknown; });
    return reader;
  }

  void Infer(CsvReader& reader) {
    TypeInference inference(result_.columns);
    passes_ = 2;
    // Without a header or a schema the widest row gives the fields; the
    // first line of each narrower width is where a value is missing.
    const bool widens = options_.noHeader && !options_.schema;
    std::map<std::size_t, int> firstLineOfWidth;
    // Rows of a known width are read in blocks on other threads, when there
    // are cores for them and the quotes tell where records end.
    std::unique_ptr<CsvReader> rest;
    if (!widens && options_.threads > 1 && !reader.LenientQuotes()) {
      if (pending_) {
        CheckColumnCount(cells_, result_.columns.size(), reader.RecordLine(), options_.fillMissing,
                         FieldsFrom());
        inference.Add(cells_);
      }
      BlockInferenceOptions blocks;
      static_cast<BlockOptions&>(blocks) = Blocks();
      if (options_.progress && options_.inputSize > 0) {
        blocks.progress = [this, &reader] {
          const double share = static_cast<double>(reader.Position()) / options_.inputSize;
          options_.progress(std::min(share, 1.0) / passes_);
        };
      }
      rest = InferInBlocks(reader, inference, blocks, result_.blankLines);
      if (!rest) {
        result_.columns = inference.Columns();
        return;
      }
      pending_ = false;
    }
    CsvReader& rows = rest ? *rest : reader;
    for (bool row = pending_ || NextData(rows); row; row = NextData(rows)) {
      if (widens) [[unlikely]] {
        Widen(inference, firstLineOfWidth, rows.RecordLine());
      }
      CheckColumnCount(cells_, result_.columns.size(), rows.RecordLine(), options_.fillMissing,
                       FieldsFrom());
      inference.Add(cells_);
      Report(rows, ++seen_);
    }
    if (widens && !options_.fillMissing) {
      int line = 0;
      std::size_t width = 0;
      for (const auto& [narrower, first] : firstLineOfWidth) {
        if (narrower < result_.columns.size() && (line == 0 || first < line)) {
          line = first;
          width = narrower;
        }
      }
      if (line > 0) {
        cells_.resize(width);
        CheckColumnCount(cells_, result_.columns.size(), line, false, FieldsFrom());  // throws
      }
    }
    result_.columns = inference.Columns();
    seen_ = 0;
  }

  // Adds the fields a wider row than any before needs, and notes the first
  // line of each width.
  void Widen(TypeInference& inference, std::map<std::size_t, int>& firstLineOfWidth, int line) {
    firstLineOfWidth.emplace(cells_.size(), line);
    while (result_.columns.size() < cells_.size()) {
      result_.columns.push_back(ParseCsvName("c" + std::to_string(result_.columns.size() + 1)));
      inference.AddColumn(result_.columns.back());
    }
  }

  void Load(CsvReader& reader, RowSink& sink) {
    const std::vector<CsvColumn>& columns = result_.columns;
    std::vector<CsvReader::SizeLimit> limits;
    for (const CsvColumn& column : columns) limits.push_back(SizeLimitOf(column));
    reader.SetSizeLimits(std::move(limits));
    sink.Begin(columns);
    std::vector<CellValue> values(columns.size());
    // Rows are read in blocks on other threads when there are cores for
    // them and the quotes tell where records end.
    std::unique_ptr<CsvReader> rest;
    bool oneThread = true;
    if (options_.threads > 1 && !reader.LenientQuotes()) {
      if (pending_) {
        TakeRow(columns, reader.RecordLine(), values, sink);
        Report(reader, ++result_.rows);
        pending_ = false;
      }
      // The rows go on to the sink on one thread, which a few readers keep
      // busy; their values take several times the bytes of their text, so
      // their blocks are smaller, to keep the rows in flight few.
      BlockLoadOptions blocks;
      static_cast<BlockOptions&>(blocks) = Blocks();
      blocks.threads = std::min<std::size_t>(options_.threads, kLoadThreads);
      blocks.blockBytes = std::max<std::size_t>(options_.blockBytes / 4, 1);
      blocks.lossy = options_.lossy;
      if (options_.inputSize > 0) {
        blocks.progress = [this, &reader, &sink](std::size_t rows) {
          ExpectRows(sink, reader, result_.rows + rows);
          if (!options_.progress) return;
          const double share = static_cast<double>(reader.Position()) / options_.inputSize;
          options_.progress((pass_ + std::min(share, 1.0)) / passes_);
        };
      }
      BlockLoadCounts counts;
      try {
        rest = LoadInBlocks(reader, columns, sink, blocks, counts);
      } catch (...) {
        AddCounts(counts);
        throw;
      }
      AddCounts(counts);
      oneThread = rest != nullptr;  // the rest of an unfinished block
    }
    if (oneThread) {
      CsvReader& rows = rest ? *rest : reader;
      while (pending_ || NextData(rows)) {
        pending_ = false;
        TakeRow(columns, rows.RecordLine(), values, sink);
        Report(rows, ++result_.rows);
        if (result_.rows == kRowsToEstimate) ExpectRows(sink, rows, result_.rows);
      }
    }
    Finish();
  }

  // Tells the sink how many rows the whole input likely holds, once, from
  // the bytes that `rows` took; a little more, as room unused costs little
  // and room too small makes the dataset grow.
  void ExpectRows(RowSink& sink, const CsvReader& reader, std::size_t rows) {
    const std::size_t position = reader.Position();
    if (expected_ || rows == 0 || position == 0 || options_.inputSize == 0) return;
    expected_ = true;
    const double share = static_cast<double>(position) / static_cast<double>(options_.inputSize);
    sink.Expect(static_cast<std::size_t>(static_cast<double>(rows) / std::min(share, 1.0) * 1.125));
  }

  void AddCounts(const BlockLoadCounts& counts) {
    result_.rows += counts.rows;
    result_.filledRows += counts.filledRows;
    result_.lossyValues += counts.lossyValues;
    result_.blankLines += counts.blankLines;
  }

  // Checks and reads the row in cells_ and hands it to the sink.
  void TakeRow(const std::vector<CsvColumn>& columns, int line, std::vector<CellValue>& values,
               RowSink& sink) {
    if (CheckColumnCount(cells_, columns.size(), line, options_.fillMissing, FieldsFrom())) {
      ++result_.filledRows;
    }
    result_.lossyValues += ParseRow(columns, cells_, options_.lossy, values);
    sink.Row(values, line);
  }

  void Finish() {
    if (result_.rows == 0 && !options_.allowEmpty) {
      throw InputError(headerLine_ + 1, 1,
                       "no records after the header row (--allow-empty makes an empty dataset)");
    }
    if (options_.progress) options_.progress(1.0);
  }

  bool NextRecord(CsvReader& reader, std::size_t width) {
    return cdstool::NextRecord(reader, cells_, width, result_.blankLines);
  }

  // The next data row, its null markers made nulls.
  bool NextData(CsvReader& reader) {
    if (!NextRecord(reader, result_.columns.size())) return false;
    MarkNulls();
    return true;
  }

  void MarkNulls() { cdstool::MarkNulls(cells_, options_.nullMarkers); }

  void NoteLenient(const CsvReader& reader) {
    result_.lenientValues = reader.LenientValues();
    result_.firstLenientLine = reader.FirstLenientLine();
    result_.firstLenientColumn = reader.FirstLenientColumn();
  }

  void Report(const CsvReader& reader, std::size_t rows) {
    if (!options_.progress || rows % 4096 != 0 || options_.inputSize == 0) return;
    const double share = static_cast<double>(reader.Position()) / options_.inputSize;
    options_.progress((pass_ + share) / passes_);
  }

  const CsvOpener& open_;
  const CsvImportOptions& options_;
  CsvImportResult result_;
  std::vector<CsvCell> cells_;
  static constexpr std::size_t kLoadThreads = 3;
  static constexpr std::size_t kAnyWidth = std::numeric_limits<std::size_t>::max();
  // Rows read on one thread before their bytes tell how many will come.
  static constexpr std::size_t kRowsToEstimate = 4096;
  bool expected_ = false;       // the sink was told the rows to expect
  bool pending_ = false;        // cells_ holds a data row still to take
  std::size_t firstWidth_ = 0;  // the width the first record is read for
  int headerLine_ = 1;
  int pass_ = 0;
  int passes_ = 1;
  std::size_t seen_ = 0;
};

}  // namespace

CsvImportResult ImportCsv(const CsvOpener& open, const CsvImportOptions& options, RowSink* sink) {
  return ImportRun(open, options).Run(sink);
}

}  // namespace cdstool
