// Libraries planted where a program is started from, or in LD_LIBRARY_PATH,
// must not be loaded: the system's libraries come from the system, the
// engine from beside the program and from nowhere else. What a process
// loaded is read from its mappings, /proc/PID/maps.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"

extern char** environ;

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Only a guard against a hung child; nothing here measures time.
constexpr auto kChildLimit = std::chrono::seconds(60);

std::string BinDir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

std::string ReadText(const std::string& path) {
  const core::Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void Copy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(to, std::filesystem::perms::owner_all |
                                       std::filesystem::perms::group_read |
                                       std::filesystem::perms::others_read);
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The mapped files that are the library `name` (a link name like
// libQt6Core.so.6 maps as the file it names, libQt6Core.so.6.x.y).
std::vector<std::string> MappedAs(const std::vector<std::string>& mapped, const std::string& name) {
  std::vector<std::string> paths;
  for (const std::string& path : mapped) {
    if (StartsWith(std::filesystem::path(path).filename().string(), name)) paths.push_back(path);
  }
  return paths;
}

// Where a child runs and what it finds there.
struct Setting {
  std::string cwd;
  std::string libraryPath;  // LD_LIBRARY_PATH; unset when empty
  std::string steps;        // CDS_TEST_STEPS, for the scripted program
};

// A started program, its standard input a pipe held open until Finish, so
// a tool reading it waits; its output goes to files of a scratch folder.
class Child {
 public:
  Child(const std::string& program, std::vector<std::string> args, const Setting& setting)
      : out_(scratch_ / "out"), err_(scratch_ / "err") {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable = *entry;
      if (!StartsWith(variable, "LD_LIBRARY_PATH=") && !StartsWith(variable, "CDS_TEST_STEPS="))
        env.push_back(variable);
    }
    if (!setting.libraryPath.empty()) env.push_back("LD_LIBRARY_PATH=" + setting.libraryPath);
    env.push_back("CDS_TEST_STEPS=" + setting.steps);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_RUNTIME_DIR=" + scratch_.path());
    std::vector<char*> envp;
    for (std::string& variable : env) envp.push_back(variable.data());
    envp.push_back(nullptr);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, setting.cwd.c_str());
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    input_ = input[1];
  }
  ~Child() { Finish(true); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // The mapped files once a library of each name in `names` is among them,
  // or what was mapped when the child ended or the guard ran out.
  std::vector<std::string> WaitForMappings(const std::vector<std::string>& names) {
    const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
    for (;;) {
      const std::vector<std::string> mapped = Mappings();
      bool all = true;
      for (const std::string& name : names) all = all && !MappedAs(mapped, name).empty();
      int status = 0;
      if (all || ::waitpid(pid_, &status, WNOHANG) != 0 ||
          std::chrono::steady_clock::now() > deadline) {
        return mapped;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Ends the child (killed when `kill`, else waited for until the guard
  // runs out) and returns its exit code, or 128 + the signal that ended it.
  int Finish(bool kill) {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ <= 0) return exitCode_;
    if (kill) ::kill(pid_, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) ::kill(pid_, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitCode_;
  }

  std::string out() const { return ReadText(out_); }
  std::string err() const { return ReadText(err_); }

 private:
  // Each mapped file once, read from /proc/PID/maps.
  std::vector<std::string> Mappings() const {
    std::vector<std::string> mapped;
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    for (std::string line; std::getline(maps, line);) {
      const std::size_t slash = line.find('/');
      if (slash == std::string::npos) continue;
      const std::string path = line.substr(slash);
      if (std::find(mapped.begin(), mapped.end(), path) == mapped.end()) mapped.push_back(path);
    }
    return mapped;
  }

  TempFolder scratch_;
  std::string out_;
  std::string err_;
  pid_t pid_ = -1;
  int input_ = -1;
  int exitCode_ = -1;
};

// -- The system's libraries --

struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> args;       // the tool waits on its standard input
  std::vector<std::string> libraries;  // needed ones, planted as copies
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

class SystemLibrariesTest : public ::testing::TestWithParam<Program> {};

// A copy of each library the program needs, and a usable engine, lie in the
// folder it is started from, and an engine in LD_LIBRARY_PATH: the program
// maps each from where it maps it when nothing is planted, and nothing from
// the planted folders.
TEST_P(SystemLibrariesTest, AreNotTakenFromTheWorkingDirectory) {
  const Program& program = GetParam();
  TempFolder clean;
  std::map<std::string, std::vector<std::string>> reference;
  {
    Child child(program.path, program.args, {clean.path(), "", ""});
    ASSERT_TRUE(child.started());
    const std::vector<std::string> mapped = child.WaitForMappings(program.libraries);
    child.Finish(true);
    for (const std::string& name : program.libraries) {
      reference[name] = MappedAs(mapped, name);
      ASSERT_EQ(reference[name].size(), 1u) << name << " is not mapped:\n" << child.err();
    }
  }
  TempFolder cwd;
  TempFolder libraryPath;
  for (const std::string& name : program.libraries) Copy(reference[name][0], cwd / name);
  Copy(CDS_ENGINE_LIBRARY, cwd / "libcdsengine.so");
  Copy(CDS_ENGINE_LIBRARY, libraryPath / "libcdsengine.so");

  Child child(program.path, program.args, {cwd.path(), libraryPath.path(), ""});
  ASSERT_TRUE(child.started());
  const std::vector<std::string> mapped = child.WaitForMappings(program.libraries);
  child.Finish(true);
  for (const std::string& name : program.libraries) {
    EXPECT_EQ(MappedAs(mapped, name), reference[name]) << name << "; the program said:\n"
                                                       << child.err();
  }
  for (const std::string& path : mapped) {
    EXPECT_FALSE(StartsWith(path, cwd.path() + "/") || StartsWith(path, libraryPath.path() + "/"))
        << path << " was taken from a planted folder";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, SystemLibrariesTest,
    ::testing::Values(
        Program{"cdstimer", CDSTIMER_PATH, {}, {"libQt6Core.so.6"}},
        Program{"cdstool", CDSTOOL_PATH, {"info", "-"}, {"libQt6Core.so.6", "libsqlite3.so.0"}}),
    [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// -- The engine, beside the program --

struct EngineFile {
  const char* name;
  // Makes the file at `path`; nothing at all for a missing library.
  void (*make)(const std::string& path);
};

void PrintTo(const EngineFile& engine, std::ostream* out) { *out << engine.name; }

void MakeNothing(const std::string&) {}
void MakeEmpty(const std::string& path) { WriteBytes(path, {}); }
void MakeText(const std::string& path) {
  const std::string text = "not a shared library\n";
  WriteBytes(path, core::Bytes(text.begin(), text.end()));
}
void MakeTruncated(const std::string& path) {
  core::Bytes library = ReadBytes(CDS_ENGINE_LIBRARY);
  library.resize(library.size() / 2);
  WriteBytes(path, library);
}
void MakeFolder(const std::string& path) { std::filesystem::create_directory(path); }
void CopyOfBadEngine(const char* name, const std::string& path) {
  Copy(BinDir() + "/" + name, path);
}
void MakeWithoutEntryPoint(const std::string& path) {
  CopyOfBadEngine("libhostile_no_entry.so", path);
}
void MakeWithoutVersion(const std::string& path) {
  CopyOfBadEngine("libhostile_null_api.so", path);
}
void MakeOtherVersion(const std::string& path) {
  CopyOfBadEngine("libhostile_other_version.so", path);
}

// The number of times `part` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// A valid dataset file, made by the tool.
core::Bytes MakeDataset() {
  TempFolder scratch;
  Child tool(CDSTOOL_PATH, {"generate", "made.cds", "--records", "3"}, {scratch.path(), "", ""});
  EXPECT_EQ(tool.Finish(false), 0) << tool.err();
  return ReadBytes(scratch / "made.cds");
}

// The program in a folder of its own with an unusable engine beside it (the
// run path it carries names that folder), started from a folder of nothing,
// then with a usable engine in the folder it is started from and in
// LD_LIBRARY_PATH: each press reports the box and the program runs on; no
// engine is mapped, and the file keeps its bytes.
class EngineBesideTheProgramTest : public ::testing::TestWithParam<EngineFile> {};

TEST_P(EngineBesideTheProgramTest, IsTheOnlyOneTaken) {
  TempFolder home;
  TempFolder empty;
  TempFolder planted;
  Copy(CDS_SCRIPTED_PROGRAM, home / "cdstimer");
  const core::Bytes dataset = MakeDataset();
  WriteBytes(home / "xxx.cds", dataset);
  GetParam().make(home / "libcdsengine.so");
  Copy(CDS_ENGINE_LIBRARY, planted / "libcdsengine.so");

  for (const Setting& setting : {Setting{empty.path(), "", "1,maps,2"},
                                 Setting{planted.path(), planted.path(), "1,maps,2"}}) {
    SCOPED_TRACE("started from " + setting.cwd + ", LD_LIBRARY_PATH " + setting.libraryPath);
    Child program(home / "cdstimer", {}, setting);
    ASSERT_TRUE(program.started());
    const int exitCode = program.Finish(false);
    const std::string err = program.err();
    EXPECT_EQ(exitCode, 0) << err;
    EXPECT_EQ(Occurrences(err, "[cdstimer]\nError loading MIDAS.DLL"), 2u) << err;
    const std::string out = program.out();
    EXPECT_TRUE(StartsWith(out, "step 1\n")) << out;
    EXPECT_NE(out.find("step maps\nstep 2\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("libcdsengine"), std::string::npos) << out;
    EXPECT_NE(out.find("mapped "), std::string::npos) << "the maps step printed nothing";
    EXPECT_EQ(ReadBytes(home / "xxx.cds"), dataset);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, EngineBesideTheProgramTest,
    ::testing::Values(EngineFile{"missing", MakeNothing}, EngineFile{"empty", MakeEmpty},
                      EngineFile{"not_a_library", MakeText}, EngineFile{"truncated", MakeTruncated},
                      EngineFile{"a_folder", MakeFolder},
                      EngineFile{"no_entry_point", MakeWithoutEntryPoint},
                      EngineFile{"no_interface_version", MakeWithoutVersion},
                      EngineFile{"other_interface_version", MakeOtherVersion}),
    [](const ::testing::TestParamInfo<EngineFile>& info) { return std::string(info.param.name); });

// The same, with a usable engine beside the program: it is mapped from
// there, by that path, and only from there.
TEST(EngineBesideTheProgramTest, AUsableOneIsMappedFromThere) {
  TempFolder home;
  TempFolder planted;
  Copy(CDS_SCRIPTED_PROGRAM, home / "cdstimer");
  WriteBytes(home / "xxx.cds", MakeDataset());
  Copy(CDS_ENGINE_LIBRARY, home / "libcdsengine.so");
  Copy(CDS_ENGINE_LIBRARY, planted / "libcdsengine.so");

  Child program(home / "cdstimer", {}, {planted.path(), planted.path(), "1,maps"});
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.Finish(false), 0) << program.err();
  EXPECT_EQ(program.err().find("[cdstimer]"), std::string::npos) << program.err();
  std::istringstream lines(program.out());
  std::vector<std::string> engines;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("libcdsengine") != std::string::npos) engines.push_back(line);
  }
  EXPECT_EQ(engines, std::vector<std::string>{"mapped " + home / "libcdsengine.so"});
}

// -- The run paths of everything built --

// The entries of an ELF file's run path (RUNPATH or RPATH), as readelf
// shows them; false when `path` is no ELF file.
bool RunPathEntries(const std::string& path, std::vector<std::string>* entries) {
  FILE* pipe = ::popen(("readelf -d '" + path + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const bool elf = ::pclose(pipe) == 0;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(RUNPATH)") == std::string::npos && line.find("(RPATH)") == std::string::npos)
      continue;
    const std::size_t open = line.find('[');
    const std::size_t close = line.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream list(line.substr(open + 1, close - open - 1) + ":");
    for (std::string entry; std::getline(list, entry, ':');) entries->push_back(entry);
  }
  return elf;
}

// Every program and library of the build (tests included) names in its
// run path at most its own folder: an empty entry would mean the current
// directory, any other folder a place the installed program does not have.
TEST(RunPathTest, EveryBuiltBinaryNamesOnlyItsOwnFolder) {
  if (::system("readelf --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "SKIPPED: readelf is not installed";
  int binaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BinDir())) {
    if (!entry.is_regular_file()) continue;
    char magic[4] = {};
    std::ifstream(entry.path(), std::ios::binary).read(magic, sizeof magic);
    if (std::string(magic, sizeof magic) !=
        "\x7f"
        "ELF")
      continue;
    std::vector<std::string> entries;
    ASSERT_TRUE(RunPathEntries(entry.path().string(), &entries)) << entry.path();
    ++binaries;
    for (const std::string& folder : entries) {
      EXPECT_EQ(folder, "$ORIGIN") << entry.path().filename().string() << "'s run path";
    }
  }
  EXPECT_GT(binaries, 3);
}

}  // namespace
