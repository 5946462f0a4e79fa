#pragma once
// The locales the tests run their children under, compiled once per build
// with localedef into the build tree (CompileLocales.cmake); a child finds
// them through LOCPATH.

#include <string>
#include <vector>

namespace testing_support {

class TestLocales {
 public:
  // A locale localedef could not build is missing.
  static const TestLocales& Get();
  // The folder to give a child as LOCPATH.
  const std::string& folder() const { return folder_; }
  // "C.UTF-8", "zh_TW.UTF-8" and "zh_TW.BIG5", those that were built.
  const std::vector<std::string>& names() const { return names_; }
  // A leak checker's suppressions for what glibc keeps of LOCPATH.
  const std::string& suppressions() const { return suppressions_; }
  // Why one of those three is missing, empty when all are there.
  const std::string& whyMissing() const { return whyMissing_; }
  // Whether `name` was built in folder(): the three and "de_DE.UTF-8".
  bool Has(const std::string& name) const;

 private:
  TestLocales();
  std::string folder_;
  std::string suppressions_;
  std::vector<std::string> names_;
  std::string whyMissing_;
};

// LC_ALL, LOCPATH and the leak checker's suppressions set for the lifetime of the object in this
// process's environment (so children inherit them), restored afterwards.
class ScopedLocaleEnvironment {
 public:
  explicit ScopedLocaleEnvironment(const std::string& locale);
  ~ScopedLocaleEnvironment();
  ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
  ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

 private:
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

}  // namespace testing_support
