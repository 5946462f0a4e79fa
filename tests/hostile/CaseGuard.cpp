/*
 * Keeps the running case's name in a static buffer and prints it when the process is about to die.
 * InstallCaseGuard must run before the first EnterCase, or the alarm would end the process with no
 * name printed. EnterCase and LeaveCase then bracket each case.
 */
#include "CaseGuard.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace hostile {
namespace {

char current[256] = "no case running";

void Say(const char* what) {
  char line[400];
  // snprintf returns the length it wanted, not what fitted. The longest text here is 295
  // characters (25 for the message, 255 for the name, 15 around them), so n stays within line.
  const int n = std::snprintf(line, sizeof line, "\n%s during case %s\n", what, current);
  if (n > 0) {
    ssize_t ignored = write(STDERR_FILENO, line, static_cast<size_t>(n));
    (void)ignored;
  }
}

void OnDeath() { Say("the process is ending"); }

void OnAlarm(int) {
  Say("watchdog: the engine hung");
  _exit(3);
}

void OnCrash(int signal) {
  Say(signal == SIGSEGV ? "SIGSEGV" : "a fatal signal");
  _exit(4);
}

}  // namespace

void InstallCaseGuard() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The symbol is weak, so its address is null when no sanitizer runtime is linked.
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(OnDeath);
  struct sigaction alarm_action {};
  alarm_action.sa_handler = OnAlarm;
  sigaction(SIGALRM, &alarm_action, nullptr);
  // Without a sanitizer to report them, crashes still name their case.
  if (__sanitizer_set_death_callback == nullptr) {
    struct sigaction crash {};
    crash.sa_handler = OnCrash;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &crash, nullptr);
  }
}

void EnterCase(const char* seed, const char* cls, size_t index, unsigned seconds) {
  std::snprintf(current, sizeof current, "seed %s, class %s, index %zu", seed, cls, index);
  itimerval timer{};
  // The interval stays zero, so the alarm fires once; 0 seconds would leave the watchdog off.
  timer.it_value.tv_sec = seconds;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void LeaveCase() {
  itimerval timer{};
  setitimer(ITIMER_REAL, &timer, nullptr);
  std::strcpy(current, "no case running");
}

}  // namespace hostile
