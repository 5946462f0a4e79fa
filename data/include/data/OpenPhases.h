#pragma once
// OpenPhases: a hook that times the steps of every TClientDataSet open from
// inside it, for a tool that reports where an open's time goes. Off unless
// a hook is installed; then each open reports its read, load and ordering,
// which together make up the open.

#include <chrono>

namespace data {

enum class OpenPhase {
  kRead,      // reading the file
  kLoad,      // the engine's load and the rebuilt fields
  kOrdering,  // the ordering on the index field names
};

class OpenPhaseHook {
 public:
  virtual ~OpenPhaseHook() = default;
  virtual void Phase(OpenPhase phase, std::chrono::steady_clock::duration spent) = 0;
};

// Installs `hook` (not owned; must outlive its use) for every open on this
// thread; nullptr turns timing off.
void SetOpenPhaseHook(OpenPhaseHook* hook);
OpenPhaseHook* CurrentOpenPhaseHook();

// Times one step when a hook is installed; costs a pointer test when not.
class OpenPhaseTimer {
 public:
  explicit OpenPhaseTimer(OpenPhase phase) : hook_(CurrentOpenPhaseHook()), phase_(phase) {
    if (hook_ != nullptr) start_ = std::chrono::steady_clock::now();
  }
  ~OpenPhaseTimer() {
    if (hook_ != nullptr) hook_->Phase(phase_, std::chrono::steady_clock::now() - start_);
  }
  OpenPhaseTimer(const OpenPhaseTimer&) = delete;
  OpenPhaseTimer& operator=(const OpenPhaseTimer&) = delete;

 private:
  OpenPhaseHook* hook_;
  OpenPhase phase_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace data
