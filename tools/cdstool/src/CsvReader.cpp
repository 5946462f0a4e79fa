/*
 * Splits CSV text into records, tracking the line for error messages. Next reads values in a loop:
 * one of two readers takes the value and stops right behind it, then EndOfValue consumes the
 * separator and tells whether the record goes on. All of them share the position and line counter,
 * so each must leave both exact for the next.
 */
#include "CsvReader.h"

#include "ToolError.h"

namespace cdstool {

namespace {
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
}  // namespace

CsvReader::CsvReader(std::string_view input) : input_(input) {
  if (input_.starts_with(kUtf8Bom)) pos_ = kUtf8Bom.size();
}

bool CsvReader::Next(std::vector<CsvCell>& cells) {
  // A line break at the end of the text therefore adds no record, while a blank line gives one
  // with a single unquoted empty value.
  if (pos_ >= input_.size()) return false;
  recordLine_ = line_;
  std::size_t count = 0;
  bool more = true;
  while (more) {
    // Cells of the previous record are reused to keep their text buffers; the resize at the end
    // drops any surplus.
    if (cells.size() <= count) cells.emplace_back();
    CsvCell& cell = cells[count++];
    const int column = static_cast<int>(count);
    cell.text.clear();
    cell.line = line_;
    cell.quoted = pos_ < input_.size() && input_[pos_] == '"';
    if (cell.quoted) {
      ReadQuoted(cell, column);
    } else {
      ReadUnquoted(cell, column);
    }
    more = EndOfValue(column);
  }
  cells.resize(count);
  return true;
}

void CsvReader::ReadQuoted(CsvCell& cell, int column) {
  ++pos_;  // the opening quote
  while (true) {
    const std::size_t quote = input_.find('"', pos_);
    if (quote == std::string_view::npos) {
      // Reports the line where the value opened, as `line_` may have moved on.
      throw InputError(cell.line, column, "a quoted value is not closed");
    }
    const std::string_view piece = input_.substr(pos_, quote - pos_);
    for (std::size_t i = 0; i < piece.size(); ++i) {
      // A CRLF inside quotes is one line break; a lone CR counts as one too.
      if (piece[i] == '\n' ||
          (piece[i] == '\r' && (i + 1 == piece.size() || piece[i + 1] != '\n'))) {
        ++line_;
      }
    }
    cell.text.append(piece);
    if (quote + 1 == input_.size() || input_[quote + 1] != '"') {
      pos_ = quote + 1;  // the closing quote
      return;
    }
    cell.text.push_back('"');  // a doubled quote
    pos_ = quote + 2;
  }
}

void CsvReader::ReadUnquoted(CsvCell& cell, int column) {
  // Spaces are kept as part of the value. At the end of the text, as after a final comma, the
  // value is empty.
  const std::size_t end = input_.find_first_of(",\r\n\"", pos_);
  const std::size_t stop = end == std::string_view::npos ? input_.size() : end;
  if (stop < input_.size() && input_[stop] == '"') {
    throw InputError(line_, column, "a quote inside a value that does not start with one");
  }
  cell.text.assign(input_.substr(pos_, stop - pos_));
  pos_ = stop;
}

bool CsvReader::EndOfValue(int column) {
  if (pos_ >= input_.size()) return false;
  const char c = input_[pos_];
  if (c == ',') {
    ++pos_;
    return true;
  }
  if (c == '\r') {
    ++pos_;
    if (pos_ < input_.size() && input_[pos_] == '\n') ++pos_;
    ++line_;
    return false;
  }
  if (c == '\n') {
    ++pos_;
    ++line_;
    return false;
  }
  // Only a quoted value can get here, since an unquoted one stops at a comma, a line break or the
  // end.
  throw InputError(line_, column, "a closing quote must be followed by a comma or a line break");
}

}  // namespace cdstool
