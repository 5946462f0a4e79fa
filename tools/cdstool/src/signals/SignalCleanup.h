#pragma once
// Removal of the tool's temporary files when it is stopped: on SIGINT,
// SIGTERM, SIGHUP (and SIGPIPE) every registered folder (with its content) and every
// registered save's temporary file is removed, and the tool exits with
// 128 + the signal's number (130, 143, 129; 141). The removal runs inside the
// signal handler, so it uses only calls that are safe there and paths copied
// into fixed storage when they were registered.

#include <csignal>
#include <string>

namespace cdstool {

// Installs the handlers; called once at the start of main.
void InstallSignalCleanup();

// Registers a path for removal on a signal while the object lives.
class SignalCleanup {
 public:
  // A folder, removed with everything in it.
  static SignalCleanup Folder(const std::string& path);
  // A file.
  static SignalCleanup File(const std::string& path) { return Folder(path); }
  // The temporary files a save of `target` makes beside it
  // (".NAME.<pid>-<n>.tmp" in its folder), after following links as the
  // save does.
  static SignalCleanup SaveTemporaries(const std::string& target);

  SignalCleanup() = default;
  ~SignalCleanup();
  SignalCleanup(SignalCleanup&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  SignalCleanup& operator=(SignalCleanup&& other) noexcept;
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

 private:
  explicit SignalCleanup(int slot) : slot_(slot) {}
  int slot_ = -1;  // -1: nothing registered (the registry was full or empty)
};

// Holds the clean-up's signals back while it lives, so that a path made and
// registered inside its scope is never made and left unregistered.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace cdstool
