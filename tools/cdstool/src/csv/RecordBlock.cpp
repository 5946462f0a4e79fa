/*
 * Turns a block of records into CSV text in two steps that may run on different threads.
 * ReadRecordBlock fills the block's views a column at a time, and Format then walks them a row at
 * a time. Strings and integers that can be copied go through AppendPlain; the other values that
 * are not null take the slower way through FormatCell. A failure is kept in the block instead of
 * thrown, so whoever receives the block has to look at `failure` as well as `csv`.
 */
#include "csv/RecordBlock.h"

#include <charconv>

#include "ToolError.h"
#include "csv/CellValue.h"

namespace cdstool {

void ReadRecordBlock(const data::TClientDataSet& dataSet, std::size_t columns, std::size_t first,
                     std::size_t rows, RecordBlock& block) {
  block.first = first;
  block.rows = rows;
  block.values.resize(columns * rows);
  for (std::size_t i = 0; i < columns; ++i) {
    // Column i starts at i * rows: with 100 rows, column 2 fills values 200 to 299.
    dataSet.ReadFieldValues(static_cast<int>(i), first, rows, block.values.data() + i * rows);
  }
}

RecordBlockFormatter::RecordBlockFormatter(const std::vector<CsvColumn>& columns,
                                           const CsvExportOptions& options)
    : columns_(columns),
      delimiter_(options.delimiter),
      lossy_(options.lossy),
      writer_(options.delimiter) {
  using data::TFieldType;
  for (const CsvColumn& column : columns) {
    switch (column.type) {
      case TFieldType::ftString:
      case TFieldType::ftMemo:
        plain_.push_back(kPlainText);
        break;
      case TFieldType::ftSmallint:
      case TFieldType::ftWord:
      case TFieldType::ftInteger:
      case TFieldType::ftAutoInc:
      case TFieldType::ftLargeint:
        plain_.push_back(kPlainInteger);
        break;
      default:
        plain_.push_back(kNotPlain);
    }
  }
}

bool RecordBlockFormatter::AppendPlain(const data::FieldView& value, std::size_t column,
                                       std::string& csv) const {
  switch (plain_[column]) {
    case kPlainText: {
      unsigned char any = 0;
      for (const char c : value.bytes) any |= static_cast<unsigned char>(c);
      // The bytes are or-ed together, so one test after the loop finds any byte with its high bit
      // set. Nothing has been appended yet, so FormatCell can still write the whole value.
      if (any >= 0x80) return false;  // code page 950 text that UTF-8 spells otherwise
      writer_.Append(csv, value.bytes, /*quoteEmpty=*/true);
      return true;
    }
    case kPlainInteger: {
      // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so 24 leave room.
      char text[24];
      const auto [end, ec] = std::to_chars(text, text + sizeof text, value.i);
      writer_.Append(csv, {text, static_cast<std::size_t>(end - text)}, /*quoteEmpty=*/true);
      return true;
    }
    case kNotPlain:
      break;
  }
  return false;
}

std::string RecordBlockFormatter::Where(std::size_t record, std::size_t column) const {
  return "record " + std::to_string(record) + ", field " + columns_[column].utf8Name + ": ";
}

void RecordBlockFormatter::Format(RecordBlock& block) {
  block.csv.clear();
  block.changed = 0;
  block.failure = nullptr;
  const std::size_t width = columns_.size();
  std::size_t row = 0;
  std::size_t recordStart = 0;
  try {
    for (; row < block.rows; ++row) {
      recordStart = block.csv.size();
      const data::FieldView* value = block.values.data() + row;
      // Stepping by the row count stays in the same record: with 100 rows, row 5 reads values 5,
      // 105, 205.
      for (std::size_t i = 0; i < width; ++i, value += block.rows) {
        if (i > 0) block.csv += delimiter_;
        if (value->kind == data::FieldValue::kNull) continue;  // an empty unquoted value
        if (AppendPlain(*value, i, block.csv)) continue;
        bool exact = true;
        try {
          exact = FormatCell(columns_[i], *value, text_);
        } catch (const ValueError& e) {
          // Messages count records from 1: row 4 of a block that starts at position 200 is record
          // 205.
          throw ToolError(Where(block.first + row + 1, i) + e.what());
        }
        if (!exact) [[unlikely]] {
          if (!lossy_) {
            throw ToolError(Where(block.first + row + 1, i) + LossText(value->bytes) + kLossyHint);
          }
          ++block.changed;
        }
        writer_.Append(block.csv, text_, /*quoteEmpty=*/true);
      }
      AppendCsvRecordEnd(block.csv);
    }
  } catch (...) {
    // Drops the half-written record, so that the text ends after the last complete one.
    block.csv.resize(recordStart);
    block.failure = std::current_exception();
  }
}

}  // namespace cdstool
