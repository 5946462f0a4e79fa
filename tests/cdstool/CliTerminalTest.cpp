// What the tool does on a terminal only: the progress line of every long
// command (fitted to the width, redrawn whole, erased before any message and
// at the end), the hint when it waits for a dataset typed on the terminal,
// and the refusal to write the binary form to one.
#include <gtest/gtest.h>

#include "TerminalRun.h"

namespace cdstool::testing {
namespace {

// The lines the terminal was given, split at each carriage return or line
// feed, with the erasing sequence taken off.
std::vector<std::string> Drawn(const std::string& terminal) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : terminal) {
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  for (std::string& l : lines) {
    for (std::size_t at; (at = l.find("\033[K")) != std::string::npos;) l.erase(at, 3);
  }
  return lines;
}

TerminalStreams Width(int columns) {
  TerminalStreams streams;
  streams.columns = columns;
  return streams;
}

// Standard output on the terminal, standard error into a file.
TerminalStreams OutputOnTerminal() {
  TerminalStreams streams;
  streams.out = true;
  streams.err = false;
  return streams;
}

struct Fixture {
  ScratchFolder folder;
  Fixture() {
    Ok(folder, {"generate", "d.cds", "--records", "20000"});
    std::string csv = "n,word\n";
    for (int i = 0; i < 20000; ++i) csv += std::to_string(i) + ",w" + std::to_string(i % 7) + "\n";
    WriteFile(folder / "in.csv", csv);
  }
};

TEST(CliTerminalTest, EveryLongCommandShowsAFittedLineAndErasesIt) {
  Fixture f;
  struct Case {
    std::vector<std::string> args;
    std::string label;
  };
  const std::vector<Case> cases = {
      {{"verify", "d.cds"}, "verify"},
      {{"export", "d.cds", "--out", "out.csv"}, "export"},
      {{"export", "d.cds", "--sqlite", "out.db", "--force"}, "export"},
      {{"convert", "d.cds", "d.xml", "--force"}, "convert: "},
      {{"import", "in.csv", "new.cds", "--force"}, "import"},
      {{"info", "d.xml"}, "info: reading"},  // the XML form, read whole
      {{"set-param", "d.cds", "X=1"}, "set-param: rewriting the file"},
      {{"set-field", "d.cds", "qty", "width=8"}, "set-field: rewriting the file"},
  };
  for (const int columns : {40, 100}) {
    for (const Case& c : cases) {
      const std::string name = c.args[0] + " at " + std::to_string(columns) + " columns";
      const TerminalResult result = RunOnTerminal(f.folder, c.args, Width(columns));
      ASSERT_EQ(result.exitCode, 0) << name << ": " << result.terminal;
      EXPECT_NE(result.terminal.find("\r" + c.label), std::string::npos)
          << name << ": " << result.terminal;
      // Each drawing starts at the line's start and erases what the last
      // one left; the last thing written erases the line.
      EXPECT_EQ(result.terminal.substr(result.terminal.size() - 4), "\r\033[K") << name;
      // Each drawing ends by erasing the rest of the line, so a shorter
      // label leaves nothing of a longer one behind.
      for (std::size_t at = result.terminal.find('\r'); at != std::string::npos;) {
        const std::size_t next = result.terminal.find('\r', at + 1);
        const std::string drawing = result.terminal.substr(at + 1, next - at - 1);
        if (drawing.rfind(c.args[0], 0) == 0) {
          EXPECT_EQ(drawing.substr(drawing.size() - 3), "\033[K") << name << ": " << drawing;
        }
        at = next;
      }
      for (const std::string& line : Drawn(result.terminal)) {
        if (line.rfind(c.args[0], 0) != 0) continue;  // a message, not the progress line
        EXPECT_LT(line.size(), static_cast<std::size_t>(columns)) << name << ": " << line;
      }
    }
  }
}

TEST(CliTerminalTest, AWideLineShowsTheCountRateAndTimeLeft) {
  Fixture f;
  const TerminalResult result = RunOnTerminal(f.folder, {"verify", "d.cds"}, Width(160));
  ASSERT_EQ(result.exitCode, 0) << result.terminal;
  bool counted = false;
  for (const std::string& line : Drawn(result.terminal)) {
    if (line.rfind("verify [", 0) != 0) continue;
    counted = counted ||
              (line.find(" MB/") != std::string::npos && line.find("MB/s") != std::string::npos);
  }
  EXPECT_TRUE(counted) << result.terminal;

  // The table written to SQLite counts its records and the time left.
  const TerminalResult table =
      RunOnTerminal(f.folder, {"export", "d.cds", "--sqlite", "t.db"}, Width(160));
  ASSERT_EQ(table.exitCode, 0) << table.terminal;
  bool records = false;
  for (const std::string& line : Drawn(table.terminal)) {
    records =
        records || (line.rfind("export [", 0) == 0 && line.find("/20.0k") != std::string::npos &&
                    line.find(" left") != std::string::npos);
  }
  EXPECT_TRUE(records) << table.terminal;
}

TEST(CliTerminalTest, AMessageStartsOnAClearedLine) {
  Fixture f;
  // The import names the schema it chose while its line is shown.
  const TerminalResult result =
      RunOnTerminal(f.folder, {"import", "in.csv", "new.cds", "--force"}, {});
  ASSERT_EQ(result.exitCode, 0) << result.terminal;
  const std::size_t at = result.terminal.find("cdstool: in.csv: schema:");
  ASSERT_NE(at, std::string::npos) << result.terminal;
  ASSERT_GE(at, 4u);
  EXPECT_EQ(result.terminal.substr(at - 4, 4), "\r\033[K") << result.terminal;
  // A failure's line too: the last row is refused once the line is shown.
  WriteFile(f.folder / "bad.csv", ReadFile(f.folder / "in.csv") + "1,2,3\n");
  const TerminalResult failed = RunOnTerminal(
      f.folder, {"import", "bad.csv", "bad.cds", "--schema", "n:integer,word:string(4)"}, {});
  EXPECT_EQ(failed.exitCode, 1);
  const std::size_t fault = failed.terminal.find("cdstool: bad.csv");
  ASSERT_NE(fault, std::string::npos) << failed.terminal;
  EXPECT_EQ(failed.terminal.substr(fault - 4, 4), "\r\033[K") << failed.terminal;
}

TEST(CliTerminalTest, NothingIsDrawnWhenStandardErrorIsAFile) {
  Fixture f;
  const TerminalResult result = RunOnTerminal(f.folder, {"verify", "d.cds"}, OutputOnTerminal());
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
}

TEST(CliTerminalTest, BinaryIsNotWrittenToATerminalUnlessForced) {
  Fixture f;
  const TerminalResult refused =
      RunOnTerminal(f.folder, {"convert", "d.cds", "-"}, OutputOnTerminal());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("refusing to write a binary dataset to a terminal"), std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.terminal.find("CDS"), std::string::npos);
  const TerminalResult forced =
      RunOnTerminal(f.folder, {"convert", "d.cds", "-", "--force"}, OutputOnTerminal());
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_NE(forced.terminal.find("CDS"), std::string::npos);
  // Into a file or a pipe, as before.
  Ok(f.folder, {"convert", "d.cds", "-"});
}

TEST(CliTerminalTest, ReadingATerminalSaysSo) {
  Fixture f;
  TerminalStreams typed;
  typed.in = true;
  typed.err = false;
  typed.typed = "\x04";  // the end of input
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", "-"}, std::vector<std::string>{"verify", "-"},
        std::vector<std::string>{"import", "-", "t.cds", "--force"}}) {
    const TerminalResult result = RunOnTerminal(f.folder, args, typed);
    EXPECT_EQ(result.err.rfind("cdstool: reading standard input (the terminal); end it with "
                               "Ctrl-D\n",
                               0),
              0u)
        << args[0] << ": " << result.err;
  }
  // Not when it comes from a file.
  ToolIo piped_in;
  piped_in.in = f.folder / "d.cds";
  const ToolResult piped = RunTool(f.folder, {"info", "-"}, piped_in);
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace cdstool::testing
