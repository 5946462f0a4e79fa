/*
 * Writes text as CSV values and turns the delimiter and comment options into single bytes. A table
 * indexed by byte value marks the bytes that force quotes, so plain text is copied whole.
 * ChooseComment needs the delimiter already chosen, since it refuses that same byte.
 */
#include "csv/CsvWriter.h"

#include "ToolError.h"

namespace cdstool {

CsvValueWriter::CsvValueWriter(char delimiter) {
  for (const char c : {delimiter, '"', '\r', '\n'}) special_[static_cast<unsigned char>(c)] = true;
}

void CsvValueWriter::Append(std::string& out, std::string_view text, bool quoteEmpty) const {
  bool quote = text.empty() && quoteEmpty;
  for (std::size_t i = 0; i < text.size() && !quote; ++i) {
    quote = special_[static_cast<unsigned char>(text[i])];
  }
  if (!quote) {
    out.append(text);
    return;
  }
  out.push_back('"');
  // A quote inside the value is doubled: a"b comes out as "a""b".
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendCsvValue(std::string& out, std::string_view text, bool quoteEmpty, char delimiter) {
  // The table is rebuilt only when the delimiter changes.
  static thread_local CsvValueWriter writer(delimiter);
  // Both statics belong to the calling thread and start from its first delimiter. They must change
  // together, or a later call would use the table of another delimiter.
  static thread_local char tableDelimiter = delimiter;
  if (tableDelimiter != delimiter) {
    writer = CsvValueWriter(delimiter);
    tableDelimiter = delimiter;
  }
  writer.Append(out, text, quoteEmpty);
}

char ChooseDelimiter(const std::string& option, const std::string& fileName) {
  if (option.empty()) {
    // A name under four bytes gives an empty tail, which keeps the start position from wrapping
    // below zero; the result is then a comma.
    std::string tail = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : "";
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool tsv = tail == ".tsv";
    return tsv ? '\t' : ',';
  }
  if (option == "\\t" || option == "\t" || option == "tab") return '\t';
  if (option.size() == 1 && option != "\"" && option != "\r" && option != "\n") return option[0];
  throw UsageError(
      "--delimiter must be a single byte other than a double quote or a line break "
      "(\\t or tab for a tab), not \"" +
      option + "\"");
}

char ChooseComment(const std::string& option, char delimiter) {
  if (option.empty()) return 0;
  if (option.size() == 1 && option[0] != delimiter && option != "\"" && option != "\r" &&
      option != "\n") {
    return option[0];
  }
  throw UsageError(
      "--comment must be a single byte other than the delimiter, a double quote or "
      "a line break, not \"" +
      option + "\"");
}

}  // namespace cdstool
