/*
 * Finds which test locales were built into the build's locale folder, and points this process's
 * environment at them. The folder is probed once, when the shared instance is first asked for, and
 * the result is reused. The environment guard clears five variables, sets three of them from that
 * instance, and puts all five back when it ends.
 */
#include "TestLocales.h"

#include <sys/stat.h>

#include <cstdlib>

namespace testing_support {
namespace {

// Those the path tests run under; CompileLocales.cmake builds them.
constexpr const char* kPathLocales[] = {"C.UTF-8", "zh_TW.UTF-8", "zh_TW.BIG5"};

// The variables that choose the locale, cleared so that LC_ALL decides.
constexpr const char* kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH", "LSAN_OPTIONS"};

}  // namespace

const TestLocales& TestLocales::Get() {
  static TestLocales instance;
  return instance;
}

TestLocales::TestLocales() : folder_(CDS_TEST_LOCALES) {
  suppressions_ = folder_ + "/leak-suppressions";
  for (const char* name : kPathLocales) {
    if (Has(name)) {
      names_.push_back(name);
    } else {
      whyMissing_ +=
          std::string(whyMissing_.empty() ? "" : "; ") + "localedef could not build " + name;
    }
  }
}

bool TestLocales::Has(const std::string& name) const {
  struct stat st {};
  return ::stat((folder_ + "/" + name + "/LC_CTYPE").c_str(), &st) == 0;
}

ScopedLocaleEnvironment::ScopedLocaleEnvironment(const std::string& locale) {
  for (const char* name : kVariables) {
    const char* value = std::getenv(name);
    // Whether the variable was set is kept beside its value, so an unset variable is not restored
    // as an empty one. The value is copied before unsetenv can invalidate getenv's pointer.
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
