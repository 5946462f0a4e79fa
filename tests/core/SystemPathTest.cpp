// Paths under each locale: the folder of a path is found by its last "/"
// whatever bytes the names hold, and a message shows a path in code page
// 950. Each locale is tried in a child process, since glibc keeps its copy
// of LOCPATH for good, which this process's leak checker would report.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "TestLocales.h"
#include "core/AppPath.h"

namespace {

using testing_support::ScopedLocaleEnvironment;
using testing_support::TestLocales;

// Folder names that once sent the program elsewhere. "\xa4\x5c" is a Big5
// character whose second byte is "\"; "\xe4\xb8\xad" is UTF-8 for 中, which
// Big5 reads as a character and a lone lead byte; "d\xa4" ends in one.
const char* const kFolderNames[] = {
    "caf\xc3\xa9", "\xff\xfe", "\xf0\x9f\x98\x80", "\xa4\x5c", "\xe4\xb8\xad", "d\xa4",
};

// Runs `check` in a child under `locale`; the child's failures come back
// as its output.
std::string InChild(const std::string& locale, const std::function<std::string()>& check) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    ScopedLocaleEnvironment environment(locale);
    const std::string failures = check();
    [[maybe_unused]] ssize_t n = write(pipeFds[1], failures.data(), failures.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) out += "the child died";
  return out;
}

TEST(SystemPathTest, TheFolderEndsAtTheLastSlashUnderEveryLocale) {
  const TestLocales& locales = TestLocales::Get();
  if (!locales.whyMissing().empty()) GTEST_SKIP() << locales.whyMissing();
  for (const std::string& locale : locales.names()) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(InChild(locale,
                      [] {
                        std::string failures;
                        for (const char* name : kFolderNames) {
                          const std::string folder = std::string("/t/") + name + "/";
                          if (core::ExtractFilePath(folder + "cdstimer").bytes() != folder) {
                            failures += "folder of " + folder + "cdstimer\n";
                          }
                          if (core::ExtractFileExt(folder + "a.XML").bytes() != ".XML" ||
                              !core::ExtractFileExt(folder + "noext").empty()) {
                            failures += "extension in " + folder + "\n";
                          }
                        }
                        return failures;
                      }),
              "");
  }
}

TEST(SystemPathTest, MessagesShowPathsInCodePage950) {
  const TestLocales& locales = TestLocales::Get();
  if (!locales.whyMissing().empty()) GTEST_SKIP() << locales.whyMissing();
  // Under Big5 the bytes are code page 950 already; under UTF-8 許 converts
  // and é, which code page 950 lacks, shows as "?".
  EXPECT_EQ(InChild("zh_TW.BIG5",
                    [] {
                      const core::String path("/t/\xb3\x5c/d\xa4/x");
                      return core::SystemUsesCp950() && core::PathForMessage(path) == path
                                 ? ""
                                 : "changed under Big5";
                    }),
            "");
  for (const char* locale : {"C.UTF-8", "zh_TW.UTF-8"}) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(InChild(locale,
                      [] {
                        return !core::SystemUsesCp950() && core::PathForMessage(core::String(
                                                               "/\xe8\xa8\xb1/caf\xc3\xa9")) ==
                                                               core::String("/\xb3\x5c/caf?")
                                   ? ""
                                   : "not converted under UTF-8";
                      }),
              "");
  }
}

}  // namespace
