// A process of its own for one sequence of opens, since the engine library
// is loaded once per process. Arguments, in order:
//   lib=PATH    where the loader looks first from now on
//   init        records this thread as the engine's (InitializeEngineThread)
//   uninit      UninitializeEngineThread
//   open=FILE   opens FILE, prints "OK <records>" or "ERR <class>: <message>",
//               and closes it again when it opened
// and prints "loaded" or "not loaded" at the end: whether the process maps
// any file named libcdsengine.so, as the system sees it.

#include <cstdio>
#include <fstream>
#include <string>

#include "core/Exceptions.h"
#include "data/EngineLibrary.h"
#include "data/TClientDataSet.h"

namespace {

bool EngineMapped() {
  std::ifstream maps("/proc/self/maps");
  const std::string name = "/libcdsengine.so";
  for (std::string line; std::getline(maps, line);) {
    if (line.size() >= name.size() &&
        line.compare(line.size() - name.size(), name.size(), name) == 0)
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "init") {
      data::InitializeEngineThread();
    } else if (arg == "uninit") {
      data::UninitializeEngineThread();
    } else if (arg.rfind("lib=", 0) == 0) {
      data::SetEngineLibraryPathOverride(arg.substr(4).c_str());
    } else if (arg.rfind("open=", 0) == 0) {
      data::TClientDataSet dataSet(nullptr);
      dataSet.SetName("ClientDataSet1");
      dataSet.SetFileName(arg.substr(5));
      try {
        dataSet.Open();
        std::printf("OK %d\n", dataSet.RecordCount());
        dataSet.Close();
      } catch (const core::Exception& error) {
        std::printf("ERR %s: %s\n", error.ClassName(), error.Message().c_str());
      }
    }
  }
  std::printf("%s\n", EngineMapped() ? "loaded" : "not loaded");
  data::UnloadEngineLibrary();
  return 0;
}
