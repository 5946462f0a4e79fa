#pragma once
// CsvReader: the records of a CSV text as RFC 4180 writes them. Values are
// separated by commas and records by CRLF, LF or a lone CR; a value in
// double quotes may hold commas, line breaks and doubled quotes. A UTF-8
// byte order mark at the start is skipped. The reader checks the quoting
// only; what the bytes mean is the caller's business.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cdstool {

struct CsvCell {
  std::string text;     // without the quotes, doubled quotes made single
  bool quoted = false;  // written in quotes: "" is the empty text, not a null
  int line = 0;         // 1-based line where the value starts
};

class CsvReader {
 public:
  // `input` must outlive the reader.
  explicit CsvReader(std::string_view input);

  // Reads the next record into `cells` (resized to its value count).
  // Returns false at the end of the input. A line break at the very end
  // ends the last record and starts none. Throws InputError (line and
  // value column) on a quoted value that is not closed, a quote inside an
  // unquoted value, or anything but a comma or a line break after a
  // closing quote.
  bool Next(std::vector<CsvCell>& cells);

  // Line on which the record last read starts.
  int RecordLine() const { return recordLine_; }
  // Line the reader has reached (the next record's, after Next).
  int Line() const { return line_; }
  // Bytes consumed so far, for progress reports.
  std::size_t Position() const { return pos_; }
  std::size_t Size() const { return input_.size(); }

 private:
  void ReadQuoted(CsvCell& cell, int column);
  void ReadUnquoted(CsvCell& cell, int column);
  // After a value: consumes a comma (true: another value follows) or a line
  // break / the end (false: the record ends).
  bool EndOfValue(int column);

  std::string_view input_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int recordLine_ = 0;
};

}  // namespace cdstool
