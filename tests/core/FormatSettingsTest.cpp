#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "TestLocales.h"
#include "core/FormatSettings.h"

namespace {

// A locale whose decimal separator is ",": an installed one if there is
// one, otherwise the build's compiled de_DE.UTF-8 (TestLocales.h), found
// through LOCPATH.
class CommaLocale {
 public:
  static const CommaLocale& Get() {
    static CommaLocale instance;
    return instance;
  }
  bool available() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  const std::string& whyMissing() const { return whyMissing_; }

  // Runs `read` in a child process, with LOCPATH set when the locale is
  // the build's, and returns the separator it read. A child, because glibc's
  // newlocale keeps its copy of LOCPATH for good, which the leak checker of
  // this process would report.
  char Read(char (*read)()) const {
    pid_t child = fork();
    if (child == 0) {
      if (!locPath_.empty()) setenv("LOCPATH", locPath_.c_str(), 1);
      _exit(static_cast<unsigned char>(read()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<char>(WEXITSTATUS(status)) : '\0';
  }

 private:
  CommaLocale() {
    for (const char* candidate : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "es_ES.UTF-8",
                                  "it_IT.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8"}) {
      if (core::DecimalSeparatorOfLocale(candidate) == ',') {
        name_ = candidate;
        return;
      }
    }
    const testing_support::TestLocales& built = testing_support::TestLocales::Get();
    if (!built.Has("de_DE.UTF-8")) {
      whyMissing_ = "no installed locale uses \",\" and localedef could not build de_DE.UTF-8";
      return;
    }
    locPath_ = built.folder();
    name_ = "de_DE.UTF-8";
    if (Read([] { return core::DecimalSeparatorOfLocale("de_DE.UTF-8"); }) != ',') {
      name_.clear();
      whyMissing_ = "the de_DE.UTF-8 built by localedef did not load";
    }
  }

  std::string locPath_;
  std::string name_;
  std::string whyMissing_;
};

// Saves and restores the variables that name the locale.
class FormatSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    savedSettings_ = core::DefaultFormatSettings();
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    core::DefaultFormatSettings() = savedSettings_;
  }
  // The separator that ReadDecimalSeparator finds with just these variables set.
  static char SeparatorReadWith(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const char* name : kVariables) unsetenv(name);
    for (const auto& [name, value] : vars) setenv(name, value, 1);
    return CommaLocale::Get().Read([] {
      core::ReadDecimalSeparator();
      return core::DefaultFormatSettings().DecimalSeparator;
    });
  }

  static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::vector<std::optional<std::string>> saved_;
  core::FormatSettings savedSettings_;
};

TEST_F(FormatSettingsTest, SeparatorOfANamedLocale) {
  EXPECT_EQ(core::DecimalSeparatorOfLocale("C"), '.');
  EXPECT_EQ(core::DecimalSeparatorOfLocale("POSIX"), '.');
  EXPECT_EQ(core::DecimalSeparatorOfLocale("C.UTF-8"), '.');
  EXPECT_EQ(core::DecimalSeparatorOfLocale("xx_BOGUS.NOPE"), '.');
  EXPECT_EQ(core::DecimalSeparatorOfLocale(nullptr), '.');

  const auto& comma = CommaLocale::Get();
  if (!comma.available()) GTEST_SKIP() << comma.whyMissing();
  static std::string name;
  name = comma.name();
  EXPECT_EQ(comma.Read([] { return core::DecimalSeparatorOfLocale(name.c_str()); }), ',');
}

TEST_F(FormatSettingsTest, EnvironmentNamesTheLocaleInOrder) {
  EXPECT_EQ(SeparatorReadWith({}), '.');
  EXPECT_EQ(SeparatorReadWith({{"LC_ALL", "xx_BOGUS.NOPE"}}), '.');

  const auto& comma = CommaLocale::Get();
  if (!comma.available()) GTEST_SKIP() << comma.whyMissing();
  const char* name = comma.name().c_str();
  std::string processLocale = setlocale(LC_NUMERIC, nullptr);

  EXPECT_EQ(SeparatorReadWith({{"LANG", name}}), ',');
  EXPECT_EQ(SeparatorReadWith({{"LC_NUMERIC", name}, {"LANG", "C"}}), ',');
  EXPECT_EQ(SeparatorReadWith({{"LC_NUMERIC", "C"}, {"LANG", name}}), '.');
  EXPECT_EQ(SeparatorReadWith({{"LC_ALL", name}, {"LC_NUMERIC", "C"}, {"LANG", "C"}}), ',');
  EXPECT_EQ(SeparatorReadWith({{"LC_ALL", "C"}, {"LC_NUMERIC", name}}), '.');
  // Read again after a change of settings: the new value applies.
  EXPECT_EQ(SeparatorReadWith({{"LC_ALL", "xx_BOGUS.NOPE"}}), '.');

  // The process's own locale is never touched.
  setenv("LC_ALL", name, 1);
  core::ReadDecimalSeparator();
  EXPECT_EQ(setlocale(LC_NUMERIC, nullptr), processLocale);
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 1.5);
  EXPECT_STREQ(printed, "1.5");
}

}  // namespace
