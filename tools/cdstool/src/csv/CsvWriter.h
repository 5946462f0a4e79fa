#pragma once
// Appending CSV values and records as RFC 4180 writes them, and the
// delimiter options of import and export.

#include <string>
#include <string_view>

namespace cdstool {

// Appends one value. It is quoted when it holds the delimiter, a quote or a
// line break, or when `quoteEmpty` asks for it: the empty text is written ""
// so that it reads back as the empty text and not as a null.
void AppendCsvValue(std::string& out, std::string_view text, bool quoteEmpty, char delimiter = ',');

// AppendCsvValue for one delimiter, its table of the bytes that need
// quotes built once: for a writer that appends many values.
class CsvValueWriter {
 public:
  explicit CsvValueWriter(char delimiter);
  void Append(std::string& out, std::string_view text, bool quoteEmpty) const;

 private:
  bool special_[256] = {};
};

// The end of a record: CRLF, as RFC 4180 has it.
inline void AppendCsvRecordEnd(std::string& out) { out += "\r\n"; }

// The delimiter a --delimiter text names: any single byte but a double
// quote and a line break (a space and ":" too), "\t" or "tab" for a tab;
// when it is empty, a tab for a file whose name ends in ".tsv" (any letter
// case) and a comma otherwise. Throws UsageError for anything else.
char ChooseDelimiter(const std::string& option, const std::string& fileName);

// The byte a --comment text names (0 for none): a single byte that is not
// the delimiter, a double quote or a line break. Throws UsageError.
char ChooseComment(const std::string& option, char delimiter);

}  // namespace cdstool
