#pragma once
// What a save left at its path: the old bytes, the new bytes, or anything
// else (torn: a missing, short, mixed or empty file).

#include <sys/stat.h>

#include <string>
#include <vector>

#include "TempFolder.h"

namespace reliability {

enum class Outcome { kOld, kNew, kTorn };

inline const char* OutcomeName(Outcome outcome) {
  return outcome == Outcome::kOld ? "old" : outcome == Outcome::kNew ? "new" : "torn";
}

inline Outcome OutcomeOf(const core::Bytes& content, const core::Bytes& oldBytes,
                         const core::Bytes& newBytes) {
  if (content == oldBytes) return Outcome::kOld;
  if (content == newBytes) return Outcome::kNew;
  return Outcome::kTorn;
}

inline Outcome OutcomeAt(const std::string& path, const core::Bytes& oldBytes,
                         const core::Bytes& newBytes) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Outcome::kTorn;
  return OutcomeOf(testing_support::ReadBytes(path), oldBytes, newBytes);
}

// The entries of the folder other than `keep`: temporary files left behind.
inline std::vector<std::string> Leftovers(const testing_support::TempFolder& folder,
                                          const std::vector<std::string>& keep) {
  std::vector<std::string> left;
  for (const auto& name : folder.Names()) {
    bool kept = false;
    for (const auto& k : keep) kept = kept || k == name;
    if (!kept) left.push_back(name);
  }
  return left;
}

}  // namespace reliability
