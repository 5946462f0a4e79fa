#include "TestLocales.h"

#include <sys/wait.h>

#include <cstdlib>
#include <memory>

#include "TempFolder.h"

namespace testing_support {
namespace {

struct Wanted {
  const char* name;
  const char* source;
  const char* charmap;
};

constexpr Wanted kWanted[] = {
    {"C.UTF-8", "C", "UTF-8"},
    {"zh_TW.UTF-8", "zh_TW", "UTF-8"},
    {"zh_TW.BIG5", "zh_TW", "BIG5"},
};

// The variables that choose the locale, cleared so that LC_ALL decides.
constexpr const char* kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH", "LSAN_OPTIONS"};

}  // namespace

const TestLocales& TestLocales::Get() {
  static TestLocales instance;
  return instance;
}

TestLocales::TestLocales() {
  // Kept until the process ends: children may still be using it.
  static std::unique_ptr<TempFolder> folder = std::make_unique<TempFolder>("cds-locales");
  folder_ = folder->path();
  // glibc keeps its copy of LOCPATH for good; a child's leak checker is
  // told about that one allocation and about nothing else.
  suppressions_ = *folder / "leak-suppressions";
  // The pattern matches the symbol as glibc names it in any of its builds
  // (argz_add_sep or __argz_add_sep).
  const std::string pattern = "leak:argz_add_sep\n";
  WriteBytes(suppressions_, std::vector<std::uint8_t>(pattern.begin(), pattern.end()));
  for (const Wanted& wanted : kWanted) {
    const std::string command = std::string("localedef -i ") + wanted.source + " -f " +
                                wanted.charmap + " '" + (*folder / wanted.name) +
                                "' >/dev/null 2>&1";
    // localedef reports warnings with exit code 1 and still writes the locale.
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) <= 1) {
      names_.push_back(wanted.name);
    } else {
      whyMissing_ +=
          std::string(whyMissing_.empty() ? "" : "; ") + "localedef could not build " + wanted.name;
    }
  }
}

ScopedLocaleEnvironment::ScopedLocaleEnvironment(const std::string& locale) {
  for (const char* name : kVariables) {
    const char* value = std::getenv(name);
    saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
    unsetenv(name);
  }
  setenv("LC_ALL", locale.c_str(), 1);
  setenv("LOCPATH", TestLocales::Get().folder().c_str(), 1);
  setenv("LSAN_OPTIONS", ("suppressions=" + TestLocales::Get().suppressions()).c_str(), 1);
}

ScopedLocaleEnvironment::~ScopedLocaleEnvironment() {
  for (const Saved& saved : saved_) {
    if (saved.set) {
      setenv(saved.name, saved.value.c_str(), 1);
    } else {
      unsetenv(saved.name);
    }
  }
}

}  // namespace testing_support
