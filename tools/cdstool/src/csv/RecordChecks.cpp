/*
 * Takes a record from the reader's cells to typed values, refusing what does not fit with an
 * InputError that names the place. A null is a cell that is empty and unquoted, and each function
 * here keeps to that form. ParseRow indexes cells and values by column without a check, so
 * CheckColumnCount must have accepted the row first and `values` must hold one element a column.
 */
#include "csv/RecordChecks.h"

#include "ToolError.h"

namespace cdstool {

bool NextRecord(CsvReader& reader, std::vector<CsvCell>& cells, std::size_t width,
                std::size_t& blankLines) {
  while (reader.Next(cells)) {
    // With one column a blank line is a record of its own and is returned. With three, it is
    // skipped, but a line holding only "" is returned, since its value is quoted.
    if (width <= 1 || cells.size() != 1 || cells[0].quoted || !cells[0].text.empty()) return true;
    ++blankLines;
  }
  return false;
}

void MarkNulls(std::vector<CsvCell>& cells, const std::vector<std::string>& markers) {
  if (markers.empty()) return;
  for (CsvCell& cell : cells) {
    // Quoting protects a text that looks like a marker: with the marker NA, an unquoted NA becomes
    // null and "NA" stays text.
    if (cell.quoted) continue;
    for (const std::string& marker : markers) {
      if (cell.text == marker) {
        cell.text.clear();
        break;
      }
    }
  }
}

bool CheckColumnCount(std::vector<CsvCell>& cells, std::size_t expected, int line, bool fill,
                      std::string_view fields) {
  if (cells.size() == expected) return false;
  const std::string counts = "the row has " + std::to_string(cells.size()) +
                             (cells.size() == 1 ? " value" : " values") + ", " +
                             std::string(fields) + " " + std::to_string(expected);
  if (cells.size() > expected) {
    // Points at the first surplus value: with 3 expected and 5 present, that is value 4.
    throw InputError(cells[expected].line, static_cast<int>(expected + 1),
                     "one value too many: " + counts);
  }
  if (!fill) {
    throw InputError(line, static_cast<int>(cells.size() + 1),
                     "a value is missing: " + counts + " (--fill-missing makes the rest null)");
  }
  const std::size_t had = cells.size();
  cells.resize(expected);
  for (std::size_t i = had; i < expected; ++i) {
    cells[i].text.clear();
    cells[i].quoted = false;
  }
  return true;
}

std::size_t ParseRow(const std::vector<CsvColumn>& columns, const std::vector<CsvCell>& cells,
                     bool lossy, std::vector<CellValue>& values) {
  std::size_t changed = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    try {
      if (ParseCell(columns[i], cells[i].text, cells[i].quoted, lossy, values[i])) ++changed;
    } catch (const ValueError& e) {
      throw InputError(cells[i].line, static_cast<int>(i + 1), e.what(), columns[i].utf8Name);
    }
  }
  return changed;
}
}  // namespace cdstool
