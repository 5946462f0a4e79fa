#pragma once
// The tool's own failures. A ToolError ends the command with exit code 1 and
// its message (UTF-8) on standard error; a UsageError with exit code 2.

#include <stdexcept>
#include <string>

namespace cdstool {

class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that parsed but makes no sense (a bad NAME=VALUE, an unknown
// type name in --schema, an unknown field).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value of an input file that cannot be taken, at a 1-based line and
// column (the column counts values, not characters; 0 leaves it out), with
// the field's name when one is known: "line 3, column 2 (name): ...".
class InputError : public ToolError {
 public:
  InputError(int line, int column, const std::string& what, const std::string& field = {})
      : ToolError(Where(line, column, field) + what), line_(line), column_(column) {}
  int Line() const { return line_; }
  int Column() const { return column_; }

 private:
  static std::string Where(int line, int column, const std::string& field) {
    std::string where = "line " + std::to_string(line);
    if (column > 0) where += ", column " + std::to_string(column);
    if (!field.empty()) where += " (" + field + ")";
    return where + ": ";
  }
  int line_;
  int column_;
};

}  // namespace cdstool
