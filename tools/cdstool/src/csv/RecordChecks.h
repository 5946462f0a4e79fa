#pragma once
// What the import does with each record before its values are read, the
// same on every thread that reads records: blank lines skipped, null
// markers made nulls, the width checked.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "csv/CellValue.h"
#include "csv/CsvReader.h"
#include "csv/Schema.h"

namespace cdstool {

// Reads the next record into `cells`, skipping blank lines where a record
// of more than one value (`width` above 1) is expected (a blank line holds one empty
// value) and counting them in `blankLines`.
bool NextRecord(CsvReader& reader, std::vector<CsvCell>& cells, std::size_t width,
                std::size_t& blankLines);

// Makes the unquoted values that equal a marker nulls.
void MarkNulls(std::vector<CsvCell>& cells, const std::vector<std::string>& markers);

// Refuses a row of another width than the fields' (`fields` says where they
// come from: "the header", "the schema"); a shorter one is filled with
// nulls when `fill` allows it. Returns true when it was short.
bool CheckColumnCount(std::vector<CsvCell>& cells, std::size_t expected, int line, bool fill,
                      std::string_view fields);

// Reads a row's values into `values` (one a column); returns how many
// `lossy` changed. Throws InputError naming the value's line, column and
// field.
std::size_t ParseRow(const std::vector<CsvColumn>& columns, const std::vector<CsvCell>& cells,
                     bool lossy, std::vector<CellValue>& values);

}  // namespace cdstool
