// libFuzzer target: the CSV import parser of cdstool. Every input is parsed
// six ways (a header, typed or plain, a fixed schema of every type, or no
// header at all, strict or lossy). A refusal must be an InputError naming a line of the
// input; an accepted row must survive a trip through the writer and back:
// each value, written as text and read again, is the same value. The input
// is also read from a descriptor in small chunks, which must give the same
// records, or the same refusal, as reading it whole, with and without
// comment lines, skipped lines and lenient quotes (which count the same
// values read leniently both ways). Types chosen on worker threads from
// small blocks must be those chosen on one thread, or the same refusal,
// and rows read so must reach the sink as one thread hands them on.

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ToolError.h"
#include "csv/CsvImport.h"
#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"

namespace {

using cdstool::CellValue;
using cdstool::CsvColumn;

bool SameValue(const CellValue& a, const CellValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case CellValue::kNull:
      return true;
    case CellValue::kInteger:
      return a.integer == b.integer;
    case CellValue::kFloat:
      return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
    case CellValue::kBoolean:
      return a.boolean == b.boolean;
    case CellValue::kBytes:
      return a.bytes == b.bytes;
  }
  return false;
}

class RoundTripSink : public cdstool::RowSink {
 public:
  explicit RoundTripSink(bool lossy) : lossy_(lossy) {}
  void Begin(const std::vector<CsvColumn>& columns) override { columns_ = columns; }
  void Row(std::vector<CellValue>& values, int line) override {
    if (values.size() != columns_.size() || line < 1) std::abort();
    // Write the row as export would, below a header line as in a file (a
    // byte order mark only counts at the very start), and read it back as
    // import would.
    std::string csv = "header\r\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) csv += ',';
      if (values[i].kind == CellValue::kNull) continue;
      try {
        cdstool::FormatCell(columns_[i], values[i], text_);
      } catch (const cdstool::ValueError&) {
        std::abort();  // every value import accepts has a text
      }
      cdstool::AppendCsvValue(csv, text_, true);
    }
    cdstool::AppendCsvRecordEnd(csv);  // a lone null is an empty line: it needs its end
    cdstool::CsvReader reader(csv);
    if (!reader.Next(cells_) || !reader.Next(cells_) || cells_.size() != values.size()) {
      std::abort();
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      // A lossy "?" is what the value now is, so a strict read must take it.
      cdstool::ParseCell(columns_[i], cells_[i].text, cells_[i].quoted, lossy_, again_);
      if (!SameValue(values[i], again_)) std::abort();
    }
  }

 private:
  bool lossy_;
  std::vector<CsvColumn> columns_;
  std::string text_;
  std::vector<cdstool::CsvCell> cells_;
  CellValue again_;
};

const std::vector<CsvColumn>& EveryTypeSchema() {
  static const std::vector<CsvColumn> schema = cdstool::ParseSchema(
      "i:integer,s:string(8),w:widestring(4),f:float,b:boolean,d:date,t:time,dt:datetime,"
      "x:blob,m:memo,si:smallint,li:largeint,u:word,c:currency,a:autoinc");
  return schema;
}

int CountLines(std::string_view text) {
  int lines = 1;
  for (const char c : text) lines += c == '\n' || c == '\r';
  return lines;
}

// Reads every record, or the first refusal as "line:column".
std::vector<std::vector<cdstool::CsvCell>> ReadRecords(cdstool::CsvReader& reader,
                                                       std::string& refusal) {
  std::vector<std::vector<cdstool::CsvCell>> records;
  std::vector<cdstool::CsvCell> cells;
  try {
    while (reader.Next(cells)) records.push_back(cells);
  } catch (const cdstool::InputError& e) {
    refusal = std::to_string(e.Line()) + ":" + std::to_string(e.Column()) + e.what();
  }
  return records;
}

bool SameCells(const std::vector<cdstool::CsvCell>& a, const std::vector<cdstool::CsvCell>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].text != b[i].text || a[i].quoted != b[i].quoted || a[i].line != b[i].line) {
      return false;
    }
  }
  return true;
}

void CompareChunkedRead(std::string_view csv, char comment, std::size_t skip = 0,
                        bool lenient = false) {
  static const int fd = memfd_create("csv", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 ||
      pwrite(fd, csv.data(), csv.size(), 0) != static_cast<ssize_t>(csv.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  std::string wholeRefusal, chunkedRefusal;
  cdstool::CsvReader whole(csv);
  cdstool::CsvReader chunked(fd, ',', 1 + csv.size() % 5);
  for (cdstool::CsvReader* reader : {&whole, &chunked}) {
    reader->SetComment(comment);
    reader->SetSkipLines(skip);
    reader->SetLenientQuotes(lenient);
  }
  const auto expected = ReadRecords(whole, wholeRefusal);
  const auto records = ReadRecords(chunked, chunkedRefusal);
  if (wholeRefusal != chunkedRefusal || records.size() != expected.size()) std::abort();
  if (whole.LenientValues() != chunked.LenientValues() ||
      whole.FirstLenientLine() != chunked.FirstLenientLine() ||
      whole.FirstLenientColumn() != chunked.FirstLenientColumn()) {
    std::abort();
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!SameCells(records[i], expected[i])) std::abort();
  }
}

// The types chosen (or the refusal) for a header and rows, on `threads`.
std::string ChosenTypes(std::string_view csv, std::size_t threads, std::size_t blockBytes) {
  cdstool::CsvImportOptions options;
  options.threads = threads;
  options.blockBytes = blockBytes;
  options.nullMarkers = {"NA"};
  try {
    const auto result = cdstool::ImportCsv(
        [csv] {
          auto reader = std::make_unique<cdstool::CsvReader>(csv);
          reader->SetComment('#');
          return reader;
        },
        options, nullptr);
    return cdstool::SchemaText(result.columns) + " " + std::to_string(result.blankLines);
  } catch (const cdstool::InputError& e) {
    return std::to_string(e.Line()) + ":" + std::to_string(e.Column()) + e.what();
  }
}

// Keeps the rows it is given, as text.
class TextSink : public cdstool::RowSink {
 public:
  void Begin(const std::vector<CsvColumn>&) override {}
  void Row(std::vector<CellValue>& values, int line) override {
    text += std::to_string(line) + ":";
    for (const CellValue& value : values) {
      // What the value's kind holds: a reused value keeps stale fields.
      text += "|" + std::to_string(value.kind) + " ";
      if (value.kind == CellValue::kInteger) text += std::to_string(value.integer);
      if (value.kind == CellValue::kFloat) text += std::to_string(value.real);
      if (value.kind == CellValue::kBoolean) text += std::to_string(value.boolean);
      if (value.kind == CellValue::kBytes) text += value.bytes;
    }
    text += "\n";
  }
  std::string text;
};

// The rows of the fixed schema's fields, then the counts or the refusal.
std::string LoadedRows(std::string_view csv, std::size_t threads, std::size_t blockBytes) {
  cdstool::CsvImportOptions options;
  options.schema = &EveryTypeSchema();
  options.fillMissing = true;
  options.threads = threads;
  options.blockBytes = blockBytes;
  TextSink sink;
  try {
    const auto result = cdstool::ImportCsv(
        [csv] { return std::make_unique<cdstool::CsvReader>(csv); }, options, &sink);
    return sink.text + std::to_string(result.rows) + " " + std::to_string(result.filledRows);
  } catch (const cdstool::InputError& e) {
    return sink.text + std::to_string(e.Line()) + ":" + std::to_string(e.Column()) + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view csv(reinterpret_cast<const char*>(data), size);
  CompareChunkedRead(csv, 0);
  CompareChunkedRead(csv, '#');
  CompareChunkedRead(csv, 0, size % 3, true);
  if (ChosenTypes(csv, 1, 1) != ChosenTypes(csv, 2, 1 + size % 7)) std::abort();
  if (LoadedRows(csv, 1, 1) != LoadedRows(csv, 2, 4 + size % 29)) std::abort();
  for (const int mode : {0, 1, 2}) {  // a header, the fixed schema, no header
    for (const bool lossy : {false, true}) {
      cdstool::CsvImportOptions options;
      options.schema = mode == 1 ? &EveryTypeSchema() : nullptr;
      options.noHeader = mode == 2;
      options.lossy = lossy;
      options.allowEmpty = lossy;  // both settings get exercised
      if (lossy) options.nullMarkers = {"NA", "-"};
      RoundTripSink sink(lossy);
      try {
        cdstool::ImportCsv([csv] { return std::make_unique<cdstool::CsvReader>(csv); }, options,
                           &sink);
      } catch (const cdstool::InputError& e) {
        // A refusal points into the input (or just past it, for a missing
        // record after the last line).
        if (e.Line() < 1 || e.Line() > CountLines(csv) + 1 || e.Column() < 0) std::abort();
      }
    }
  }
  return 0;
}
