/*
 * Drives one dataset through the steps named on the command line and turns each result or
 * exception into a line on standard output. The same dataset lives across all steps, so what one
 * open or close leaves in memory is there for the next. The make step works on a dataset of its
 * own and shares only the file's path with it.
 */
#include "EnvironmentChild.h"

#include <cstdio>
#include <exception>
#include <string>

#include "core/Exceptions.h"
#include "data/EngineLibrary.h"
#include "data/TClientDataSet.h"

namespace hostile {
namespace {

void MakeFile(const core::String& path) {
  data::TClientDataSet maker(nullptr);
  maker.SetName("Maker");
  maker.FieldDefs().Add("t1", data::TFieldType::ftInteger);
  maker.FieldDefs().Add("name", data::TFieldType::ftString, 16);
  maker.CreateDataSet();
  for (int i = 0; i < 3; ++i) {
    maker.Append();
    // The keys run downwards, 30, 29, 28, while the names count up from "row 0" to "row 2".
    maker.Fields(0).SetAsLargeInt(30 - i);
    maker.Fields(1).SetAsString(core::String("row ") + core::String(std::to_string(i)));
    maker.Post();
  }
  maker.SaveToFile(path);
  maker.Close();
}

}  // namespace

int RunEnvironmentChild(int argc, char** argv) {
  // argv[1] is the --child switch, argv[2] the file; steps start at argv[3].
  if (argc < 3) return 2;
  const core::String path(argv[2]);
  data::TClientDataSet dataset(nullptr);
  dataset.SetName("ClientDataSet1");
  dataset.SetFileName(path);
  for (int i = 3; i < argc; ++i) {
    const std::string step = argv[i];
    std::string line;
    try {
      if (step == "make") {
        MakeFile(path);
        line = "ok";
      } else if (step.rfind("engine=", 0) == 0) {
        // 7 is the length of "engine=", so a bare "engine=" passes an empty path.
        data::SetEngineLibraryPathOverride(step.c_str() + 7);
        line = "ok";
      } else if (step == "open") {
        dataset.Open();
        line = "ok " + std::to_string(dataset.RecordCount());
      } else if (step == "close") {
        dataset.Close();
        line = "ok";
      } else {
        line = "unknown step";
      }
    } catch (const core::Exception& e) {
      line = std::string(e.ClassName()) + ": " + e.Message().bytes();
    } catch (const std::exception& e) {
      line = std::string("std::exception: ") + e.what();
    }
    std::printf("%s: %s\n", step.c_str(), line.c_str());
    // Flushed after each step, so the lines of finished steps reach the parent even if a later
    // step crashes or hangs.
    std::fflush(stdout);
  }
  // Nothing may be left for the destructor to save.
  try {
    // Prints only when it fails, and the exit code stays 0 then.
    dataset.Close();
  } catch (const core::Exception& e) {
    std::printf("final close: %s: %s\n", e.ClassName(), e.Message().c_str());
  }
  return 0;
}

}  // namespace hostile
