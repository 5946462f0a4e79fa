// Standard input and output as the tool's files: "-" and /dev/stdout give
// the same bytes as named files; --force replaces an existing OUT;
// --version, info --json and verify --json; a result that cannot be written
// fails the command.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "ToolRunner.h"

namespace cdstool::testing {
namespace {

// Opens the pipe's writing end once the tool opens its reading end, as a
// blocking descriptor; -1 when the tool has ended without opening it.
int OpenPipeForWriting(const std::filesystem::path& pipe, const std::atomic<bool>& toolEnded) {
  int fd = -1;
  while ((fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && !toolEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (fd >= 0) fcntl(fd, F_SETFL, 0);
  return fd;
}

// Each test works in its own ScratchFolder: it builds datasets there with the tool itself, runs
// the command under test, then compares the captured output, the exit code or the files left
// behind. A ToolIo says where a run's standard streams go, and this helper sets only its input.
// Runs whose exit code or error text matters go through RunTool, which hands both back for the
// test to check. Expected bytes mostly come from an earlier run of the tool, so the tests compare
// its ways of reading and writing with one another.
ToolIo StdinFrom(const std::string& path) {
  ToolIo io;
  io.in = path;
  return io;
}

TEST(CliStreamTest, StandardInputAndOutputGiveTheFilesBytes) {
  ScratchFolder folder;
  Ok(folder, {"generate", "good.cds", "--records", "50"});
  Ok(folder, {"convert", "good.cds", "copy.cds"});
  Ok(folder, {"convert", "good.cds", "copy.xml"});
  const std::string csv = Ok(folder, {"export", "good.cds"}).out;
  WriteFile(folder / "good.csv", csv);

  // Outputs: "-" and /dev/stdout write what a named file gets.
  EXPECT_EQ(Ok(folder, {"convert", "good.cds", "-"}).out, ReadFile(folder / "copy.cds"));
  EXPECT_EQ(Ok(folder, {"convert", "good.cds", "/dev/stdout"}).out, ReadFile(folder / "copy.cds"));
  EXPECT_EQ(Ok(folder, {"export", "good.cds", "--out", "-"}).out, csv);
  EXPECT_EQ(Ok(folder, {"export", "good.cds", "--out", "/dev/stdout"}).out, csv);
  // Standard output already at a file keeps what is there.
  WriteFile(folder / "appended.csv", "before\n");
  ToolIo append;
  append.out = folder / "appended.csv";
  append.appendOut = true;
  Ok(folder, {"export", "good.cds", "--out", "/dev/stdout"}, append);
  EXPECT_EQ(ReadFile(folder / "appended.csv"), "before\n" + csv);

  // Inputs: "-" reads the same dataset, binary or XML, and the same CSV.
  for (const char* form : {"copy.cds", "copy.xml"}) {
    SCOPED_TRACE(form);
    const ToolIo in = StdinFrom(folder / form);
    EXPECT_EQ(Ok(folder, {"export", "-"}, in).out, csv);
    EXPECT_EQ(Ok(folder, {"verify", "-"}, in).out, "ok\n");
    EXPECT_EQ(Ok(folder, {"convert", "-", "-"}, in).out, ReadFile(folder / "copy.cds"));
    std::string info = Ok(folder, {"info", "-"}, in).out;
    std::string named = Ok(folder, {"info", form}).out;
    EXPECT_EQ(info.substr(info.find('\n')), named.substr(named.find('\n')));
    EXPECT_EQ(info.rfind("file: standard input\n", 0), 0u) << info;
  }
  Ok(folder, {"import", "-", "again.cds"}, StdinFrom(folder / "good.csv"));
  EXPECT_EQ(Ok(folder, {"export", "again.cds"}).out, csv);
  EXPECT_FALSE(Exists(folder / "-"));

  // A named pipe (as a shell's <(command) gives) is read like standard input.
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  const std::string dataset = ReadFile(folder / "copy.cds");
  // The writer waits for the tool to open the pipe, and gives up once the
  // tool has ended without opening it.
  std::atomic<bool> toolEnded{false};
  std::thread writer([&] {
    const int fd = OpenPipeForWriting(folder / "pipe", toolEnded);
    if (fd < 0) return;
    for (std::size_t at = 0; at < dataset.size();) {
      const ssize_t n = write(fd, dataset.data() + at, dataset.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    close(fd);
  });
  const ToolResult fromPipe = RunTool(folder, {"export", "pipe"});
  toolEnded = true;
  writer.join();
  EXPECT_EQ(fromPipe.exitCode, 0) << fromPipe.err;
  EXPECT_EQ(fromPipe.out, csv);
}

// A stream that starts no packet is refused from its first bytes, before
// any more of it is copied: the writer of an endless stream of zeros is cut
// off long before its 64 MiB (read whole, they would all be taken first).
TEST(CliStreamTest, AStreamThatStartsNoPacketIsRefusedBeforeItIsCopied) {
  ScratchFolder folder;
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
  const std::vector<std::vector<std::string>> commands = {{"info", "pipe"},
                                                          {"verify", "pipe"},
                                                          {"export", "pipe", "--out", "-"},
                                                          {"convert", "pipe", "out.cds"}};
  constexpr std::size_t kStream = std::size_t{64} << 20;
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    std::atomic<bool> toolEnded{false};
    std::size_t written = 0;
    std::thread writer([&] {
      const int fd = OpenPipeForWriting(folder / "pipe", toolEnded);
      if (fd < 0) return;
      const std::string zeros(1 << 16, '\0');
      while (written < kStream) {
        const ssize_t n = write(fd, zeros.data(), zeros.size());
        if (n <= 0) break;  // the tool has closed its end
        written += static_cast<std::size_t>(n);
      }
      close(fd);
    });
    const ToolResult result = RunTool(folder, command);
    toolEnded = true;
    writer.join();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "cdstool: pipe: Invalid data packet: the data is neither a binary nor an XML data "
              "packet\n");
    EXPECT_LT(written, kStream / 4);
    EXPECT_FALSE(Exists(folder / "out.cds"));
  }
  sigaction(SIGPIPE, &before, nullptr);
}

TEST(CliStreamTest, ForceReplacesAnExistingOut) {
  ScratchFolder folder;
  Ok(folder, {"generate", "a.cds", "--records", "5", "--seed", "1"});
  Ok(folder, {"generate", "b.cds", "--records", "5", "--seed", "2"});
  WriteFile(folder / "b.csv", Ok(folder, {"export", "b.cds"}).out);
  const std::string b = ReadFile(folder / "b.cds");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"generate", "out.cds", "--records", "5", "--seed", "2"},
        std::vector<std::string>{"import", "b.csv", "out.cds"},
        std::vector<std::string>{"convert", "b.cds", "out.cds"}}) {
    SCOPED_TRACE(args[0]);
    // Puts the other dataset back before each command. Without this, the second and third would
    // find b's bytes already there and pass even if they wrote nothing.
    WriteFile(folder / "out.cds", ReadFile(folder / "a.cds"));
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    Ok(folder, forced);
    EXPECT_EQ(ReadFile(folder / "out.cds"), b);
  }
}

// `cdstool convert a.cds - >> a.cds` would append a packet to its input.
TEST(CliStreamTest, StandardOutputOnAnInputIsRefused) {
  ScratchFolder folder;
  Ok(folder, {"generate", "good.cds", "--records", "5"});
  const std::string before = ReadFile(folder / "good.cds");
  ToolIo onInput;
  onInput.out = folder / "good.cds";
  // Appending leaves the input whole until the tool runs; a truncating open would empty it before
  // the tool could refuse.
  onInput.appendOut = true;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"convert", "good.cds", "-"},
                                               std::vector<std::string>{"export", "good.cds"}}) {
    const ToolResult result = RunTool(folder, args, onInput);
    EXPECT_EQ(result.exitCode, 1) << args[0];
    EXPECT_NE(result.err.find("standard output: refusing to write over the input good.cds"),
              std::string::npos)
        << result.err;
  }
  EXPECT_EQ(ReadFile(folder / "good.cds"), before);
}

TEST(CliStreamTest, Version) {
  ScratchFolder folder;
  // The three literals are joined at compile time, so CDSTOOL_VERSION must be a macro that expands
  // to a string literal.
  EXPECT_EQ(Ok(folder, {"--version"}).out, "cdstool " CDSTOOL_VERSION "\n");
}

TEST(CliStreamTest, InfoJson) {
  ScratchFolder folder;
  Ok(folder, {"generate", "good.cds", "--records", "20"});
  Ok(folder, {"set-param", "good.cds", "NOTE=say \"hi\"", "LEVEL=3"});
  Ok(folder, {"set-field", "good.cds", "name", "label=Full name", "width=12"});
  const std::string json = Ok(folder, {"info", "good.cds", "--json"}).out;
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1) << json;
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.substr(json.size() - 2), "}\n");
  for (const char* part : {"{\"file\":\"good.cds\",\"ok\":true,\"form\":\"binary\",\"size\":",
                           ",\"records\":20,\"changes\":0,",
                           "{\"name\":\"t1\",\"type\":\"integer\",\"flags\":[],\"properties\":{}}",
                           "{\"name\":\"name\",\"type\":\"string(24)\",\"flags\":[],"
                           "\"properties\":{\"label\":\"Full name\",\"width\":12}}",
                           "\"parameters\":{", "\"NOTE\":\"say \\\"hi\\\"\"", "\"LEVEL\":3"}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
}

TEST(CliStreamTest, VerifyJson) {
  ScratchFolder folder;
  Ok(folder, {"generate", "good.cds", "--records", "20"});
  WriteFile(folder / "junk.cds", "not a packet");
  EXPECT_EQ(Ok(folder, {"verify", "good.cds", "--json"}).out,
            "{\"file\":\"good.cds\",\"ok\":true}\n");
  const ToolResult bad = RunTool(folder, {"verify", "junk.cds", "--json"});
  EXPECT_EQ(bad.exitCode, 1);
  // Stops before the reason, whose wording is not fixed here.
  const std::string head =
      "{\"file\":\"junk.cds\",\"ok\":false,\"error\":\"junk.cds: Invalid data packet: ";
  EXPECT_EQ(bad.out.rfind(head, 0), 0u) << bad.out;
  EXPECT_EQ(bad.out.substr(bad.out.size() - 3), "\"}\n") << bad.out;
  // The error is the one line standard error carries.
  EXPECT_NE(bad.out.find(bad.err.substr(std::string("cdstool: ").size(), bad.err.size() - 10)),
            std::string::npos)
      << bad.out << bad.err;
}

// Every command that prints fails when its output cannot be written.
TEST(CliStreamTest, FullOutputFails) {
  ScratchFolder folder;
  Ok(folder, {"generate", "good.cds", "--records", "20"});
  ToolIo full;
  // On Linux this device opens normally but fails every write with ENOSPC. Short output such as
  // "ok" may sit in a buffer until it is flushed, so a failure at that late point must reach the
  // exit code too.
  full.out = "/dev/full";
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"info", "good.cds"},
                                             {"info", "good.cds", "--json"},
                                             {"verify", "good.cds"},
                                             {"verify", "good.cds", "--json"},
                                             {"export", "good.cds"},
                                             {"convert", "good.cds", "-"},
                                             {"bench", "good.cds", "--cycles", "1"},
                                             {"--version"},
                                             {"info", "--help"}}) {
    // "--version" stands alone, so args[1] may be read only after the size check.
    SCOPED_TRACE(args.size() > 1 ? args[0] + " " + args[1] : args[0]);
    const ToolResult result = RunTool(folder, args, full);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("standard output"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace cdstool::testing
