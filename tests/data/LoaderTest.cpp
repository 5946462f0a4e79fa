// Loading the engine library, each case in a fresh process
// (the probe): present, absent, a file that is no library, a library that
// is not the engine, a damaged copy of the engine, and a retry after a
// failure.

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include "DataTestSupport.h"

namespace datatest {
namespace {

// Runs the probe with `args`; `prefix` goes in front of the command (a
// change of folder, an environment setting).
std::string RunProbe(const std::vector<std::string>& args, const std::string& prefix = "") {
  std::string command = prefix + "'" + CDS_LOADER_PROBE + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = ::pclose(pipe);
  if (status != 0) output += "exit status " + std::to_string(status) + "\n";
  return output;
}

void Copy(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class LoaderTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    WriteDefaultPacket(file);
    original = ReadText(file);
    ::mkdir((dir / "empty").c_str(), 0700);
  }
  core::String file{dir / "xxx.cds"};
  std::string original;
  const std::string builtLibrary = CDS_ENGINE_LIBRARY;
  const std::string loadError = "ERR Exception: Error loading MIDAS.DLL\n";
};

TEST_F(LoaderTest, ThePresentLibraryIsLoadedAtTheFirstOpenWithData) {
  EXPECT_EQ(RunProbe({"lib=" + builtLibrary, "open=" + file.bytes()}), "OK 3\nloaded\n");
}

TEST_F(LoaderTest, AnOpenWithoutDataDoesNotLoadTheLibrary) {
  const std::string none = dir / "none.cds";
  EXPECT_EQ(RunProbe({"lib=" + builtLibrary, "open=" + none}),
            "ERR EDatabaseError: ClientDataSet1: Missing data provider or data packet\n"
            "not loaded\n");
}

// Engine objects are made only while the engine's thread is set up.
TEST_F(LoaderTest, AfterTheThreadIsUninitializedNoEngineObjectCanBeMade) {
  EXPECT_EQ(RunProbe({"lib=" + builtLibrary, "init", "open=" + file.bytes(), "uninit",
                      "open=" + file.bytes()}),
            "OK 3\nERR EOleSysError: OLE error 800401f0\nloaded\n");
}

// Absent, a text file in its place, a library without the entry point:
// each fails the open with the same text and no prefix, the file keeps its
// bytes, and the next open tries again and succeeds.
TEST_F(LoaderTest, AnUnusableLibraryFailsEachOpenUntilAUsableOneIsThere) {
  const std::string fake = dir / "fake/";
  ::mkdir(fake.c_str(), 0700);
  {
    std::ofstream text(fake + "libcdsengine.so");
    text << "not a library\n";
  }
  const std::string other = dir / "other/";
  ::mkdir(other.c_str(), 0700);
  Copy(CDS_NOT_AN_ENGINE, other + "libcdsengine.so");
  for (const std::string& place : {dir / "empty/", dir / "missing/libcdsengine.so", fake, other}) {
    SCOPED_TRACE(place);
    EXPECT_EQ(RunProbe({"lib=" + place, "open=" + file.bytes(), "open=" + file.bytes()}),
              loadError + loadError + "not loaded\n");
    EXPECT_EQ(ReadText(file), original);
    EXPECT_EQ(RunProbe({"lib=" + place, "open=" + file.bytes(), "lib=" + builtLibrary,
                        "open=" + file.bytes()}),
              loadError + "OK 3\nloaded\n");
  }
}

// A usable library in the working directory and in LD_LIBRARY_PATH is never
// taken in place of the one that is not there.
TEST_F(LoaderTest, AUsableLibraryElsewhereIsNeverTaken) {
  const std::string elsewhere = dir / "elsewhere";
  ::mkdir(elsewhere.c_str(), 0700);
  Copy(builtLibrary, elsewhere + "/libcdsengine.so");
  const std::string prefix = "cd '" + elsewhere + "' && LD_LIBRARY_PATH='" + elsewhere + "' ";
  EXPECT_EQ(RunProbe({"lib=" + dir / "missing/libcdsengine.so", "open=" + file.bytes()}, prefix),
            loadError + "not loaded\n");
  // The seam's relative name (the program never gives one) is a path from
  // the working directory, and that file is the one checked and loaded.
  EXPECT_EQ(RunProbe({"lib=libcdsengine.so", "open=" + file.bytes()}, prefix), "OK 3\nloaded\n");
}

// A damaged copy of the real library in its place: cut short (the system
// loader would map segments past the end of the file and the process would
// die), its program header table pointing past the end, or a pipe instead
// of a file (opening it would wait for a writer). Each fails the open like
// an absent library, and the next open with a usable library succeeds.
TEST_F(LoaderTest, ADamagedLibraryFileFailsTheOpenWithoutACrash) {
  const std::string library = ReadBytes(builtLibrary);
  ASSERT_GT(library.size(), 8192u);
  struct Damage {
    const char* name;
    std::function<void(const std::string& path)> make;
  };
  const Damage damages[] = {
      {"half the file",
       [&](const std::string& path) { WriteBytes(path, library.substr(0, library.size() / 2)); }},
      {"the headers alone",
       [&](const std::string& path) { WriteBytes(path, library.substr(0, 4096)); }},
      {"program headers past the end",
       [&](const std::string& path) {
         std::string bytes = library;
         const std::uint64_t farAway = bytes.size();  // e_phoff of a 64-bit header
         std::memcpy(&bytes[32], &farAway, sizeof farAway);
         WriteBytes(path, bytes);
       }},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
  };
  int index = 0;
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const std::string place = dir / "damaged" + std::to_string(index++) + "/";
    ::mkdir(place.c_str(), 0700);
    damage.make(place + "libcdsengine.so");
    EXPECT_EQ(RunProbe({"lib=" + place, "open=" + file.bytes(), "open=" + file.bytes(),
                        "lib=" + builtLibrary, "open=" + file.bytes()}),
              loadError + loadError + "OK 3\nloaded\n");
    EXPECT_EQ(ReadText(file), original);
  }
}

}  // namespace
}  // namespace datatest
