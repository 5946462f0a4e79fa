/*
 * Drives a CSV text through the reader, the cell parser and the sink, one record at a time. The
 * first record decides the columns, or is checked against the schema given in the options, and the
 * sink hears of the columns before it gets a row. Each row is parsed completely before it is
 * passed on, but rows ahead of a faulty one have already reached the sink when the exception
 * leaves.
 */
#include "CsvImport.h"

#include <stdexcept>

#include "CsvReader.h"
#include "ToolError.h"

namespace cdstool {

namespace {

// Columns are compared with those before them as they are added, so a repeated name is reported at
// its second appearance.
std::vector<CsvColumn> HeaderColumns(const std::vector<CsvCell>& cells) {
  std::vector<CsvColumn> columns;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i + 1);
    try {
      columns.push_back(ParseCsvColumn(cells[i].text));
    } catch (const std::invalid_argument& e) {
      throw InputError(cells[i].line, column,
                       std::string("the header needs name:type values: ") + e.what());
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (SameFieldName(columns[j].name.view(), columns[i].name.view())) {
        throw InputError(cells[i].line, column,
                         "the field \"" + columns[i].utf8Name + "\" is named twice");
      }
    }
  }
  return columns;
}

// A first row that names the schema's fields, in order.
bool IsHeaderOf(const std::vector<CsvColumn>& schema, const std::vector<CsvCell>& cells) {
  if (cells.size() != schema.size()) return false;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string& text = cells[i].text;
    const std::string& name = schema[i].utf8Name;
    const bool bare = SameFieldName(text, name);
    // Only the name before the colon is compared; the type written after it is ignored, as the
    // schema's type applies.
    const bool typed = text.size() > name.size() && text[name.size()] == ':' &&
                       SameFieldName(std::string_view(text).substr(0, name.size()), name);
    if (!bare && !typed) return false;
  }
  return true;
}

// Makes cells[i] valid for each column in the caller's loop. With 3 values expected and 5 found,
// the error points at the fourth; with 2 found, at the missing third.
void CheckColumnCount(const std::vector<CsvCell>& cells, std::size_t expected, int line) {
  if (cells.size() == expected) return;
  const std::string counts = "the row has " + std::to_string(cells.size()) + " values, the " +
                             "header " + std::to_string(expected);
  if (cells.size() < expected) {
    throw InputError(line, static_cast<int>(cells.size() + 1), "a value is missing: " + counts);
  }
  throw InputError(cells[expected].line, static_cast<int>(expected + 1),
                   "one value too many: " + counts);
}

}  // namespace

std::size_t ImportCsv(std::string_view csv, const CsvImportOptions& options, RowSink& sink) {
  CsvReader reader(csv);
  std::vector<CsvCell> cells;
  const bool haveRecord = reader.Next(cells);
  if (!haveRecord) {
    throw InputError(1, 1,
                     options.schema ? "the file is empty: it holds no records"
                                    : "the file is empty: it needs a header row of "
                                      "name:type values and records after it");
  }
  std::vector<CsvColumn> columns;
  bool pending = false;  // `cells` holds a data row still to take
  if (options.schema) {
    columns = *options.schema;
    // Without a header the record already read is the first data row, and the loop must take it
    // before asking for another.
    pending = !IsHeaderOf(columns, cells);
  } else {
    columns = HeaderColumns(cells);
  }
  const int headerLine = reader.RecordLine();
  sink.Begin(columns);

  // One buffer serves all rows and is overwritten by the next, so a sink that wants to keep values
  // has to copy them.
  std::vector<CellValue> values(columns.size());
  std::size_t rows = 0;
  while (pending || reader.Next(cells)) {
    pending = false;
    const int line = reader.RecordLine();
    CheckColumnCount(cells, columns.size(), line);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      try {
        ParseCell(columns[i], cells[i].text, cells[i].quoted, options.lossy, values[i]);
      } catch (const ValueError& e) {
        throw InputError(cells[i].line, static_cast<int>(i + 1), e.what(), columns[i].utf8Name);
      }
    }
    sink.Row(values, line);
    ++rows;
    if (options.progress && rows % 4096 == 0) options.progress(reader.Position(), reader.Size());
  }
  // Reached with no rows only when the first record was a header, since a pending data row would
  // have been counted.
  if (rows == 0 && !options.allowEmpty) {
    throw InputError(headerLine + 1, 1,
                     "no records after the header row (--allow-empty makes an empty dataset)");
  }
  if (options.progress) options.progress(reader.Size(), reader.Size());
  return rows;
}

}  // namespace cdstool
