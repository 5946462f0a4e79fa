#include "signals/SignalCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "core/StaleTemps.h"

namespace cdstool {

namespace {

enum class Kind { kFolder, kSaveTemporaries };

// A registered path. `state` goes free -> claimed (being filled) -> active;
// the handler reads only active slots.
struct Slot {
  enum State : int { kFree, kClaimed, kActive };
  std::atomic<int> state{kFree};
  Kind kind = Kind::kFolder;
  char path[PATH_MAX] = {};        // the folder
  char prefix[NAME_MAX + 1] = {};  // kSaveTemporaries: ".NAME.<pid>-"
};

// A command holds a few temporary folders at most (a copy of standard
// input, a dataset's scratch folder, a streamed output's file).
constexpr int kSlots = 16;
Slot gSlots[kSlots];

// SIGPIPE too: a reader that goes away (convert IN - | head) must not leave
// the streamed output's temporary file behind; it exits 141 as it would
// have died.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Known before any signal: whether standard error is a terminal, where a
// progress bar may stand.
bool gErrorIsTerminal = false;

// Deep trees are not ours: the tool's folders hold plain files.
constexpr int kMaxDepth = 8;

bool Copy(char* to, std::size_t size, const std::string& from) {
  if (from.size() >= size) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

int Claim(Kind kind, const std::string& path, const std::string& prefix) {
  for (int i = 0; i < kSlots; ++i) {
    int expected = Slot::kFree;
    if (!gSlots[i].state.compare_exchange_strong(expected, Slot::kClaimed)) continue;
    Slot& slot = gSlots[i];
    slot.kind = kind;
    if (!Copy(slot.path, sizeof slot.path, path) ||
        !Copy(slot.prefix, sizeof slot.prefix, prefix)) {
      slot.state.store(Slot::kFree);
      return -1;
    }
    slot.state.store(Slot::kActive, std::memory_order_release);
    return i;
  }
  return -1;
}

// Calls `each(dirFd, name)` for every entry of the open folder but "." and
// "..". Entries may be removed meanwhile, so the caller scans again until a
// pass removes nothing.
template <typename Each>
void ForEachEntry(int dirFd, Each each) {
  lseek(dirFd, 0, SEEK_SET);
  alignas(dirent64) char buffer[2048];
  for (;;) {
    const ssize_t n = getdents64(dirFd, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      each(dirFd, name);
    }
  }
}

void RemoveTreeAt(int parentFd, const char* name, int depth) {
  if (unlinkat(parentFd, name, 0) == 0) return;
  const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (depth < kMaxDepth) {
    for (int pass = 0; pass < 4; ++pass) {
      ForEachEntry(
          fd, [depth](int dirFd, const char* entry) { RemoveTreeAt(dirFd, entry, depth + 1); });
      if (unlinkat(parentFd, name, AT_REMOVEDIR) == 0) break;
    }
  }
  close(fd);
}

void RemoveSaveTemporaries(const Slot& slot) {
  const int fd = open(slot.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ForEachEntry(fd, [&](int dirFd, const char* name) {
    if (core::IsTemporaryName(name, slot.prefix)) unlinkat(dirFd, name, 0);
  });
  close(fd);
}

void OnSignal(int signal) {
  for (Slot& slot : gSlots) {
    if (slot.state.load(std::memory_order_acquire) != Slot::kActive) continue;
    if (slot.kind == Kind::kFolder) {
      RemoveTreeAt(AT_FDCWD, slot.path, 0);
    } else {
      RemoveSaveTemporaries(slot);
    }
  }
  // The line a progress bar may hold is left clean for the shell's prompt.
  if (gErrorIsTerminal) {
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, "\r\033[K", 4);
  }
  _exit(128 + signal);
}

}  // namespace

void InstallSignalCleanup() {
  gErrorIsTerminal = isatty(STDERR_FILENO) == 1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // One clean-up at a time: a second signal waits for the first to end.
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

SignalCleanup SignalCleanup::Folder(const std::string& path) {
  return SignalCleanup(Claim(Kind::kFolder, path, ""));
}

SignalCleanup SignalCleanup::SaveTemporaries(const std::string& target) {
  // The save names its temporary files after the file it replaces, so the
  // links are followed as the save follows them; a path the save would
  // refuse makes no temporary file.
  std::string resolved = target;
  if (!core::ResolveSaveTarget(resolved)) return SignalCleanup();
  const core::TemporaryPattern pattern = core::TemporariesOf(resolved, static_cast<long>(getpid()));
  return SignalCleanup(Claim(Kind::kSaveTemporaries, pattern.folder, pattern.prefix));
}

SignalCleanup::~SignalCleanup() {
  if (slot_ >= 0) gSlots[slot_].state.store(Slot::kFree, std::memory_order_release);
}

SignalCleanup& SignalCleanup::operator=(SignalCleanup&& other) noexcept {
  if (this != &other) {
    if (slot_ >= 0) gSlots[slot_].state.store(Slot::kFree, std::memory_order_release);
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

}  // namespace cdstool
