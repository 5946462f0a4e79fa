#pragma once
// The cases of "the same name", shared by the test of the rule every layer
// above the engine uses (core::SameName) and the test of the engine's own
// copy, so that the two cannot drift apart.

#include <string>
#include <vector>

namespace testsupport {

struct NameCase {
  std::string a;
  std::string b;
  bool same;
};

inline const std::vector<NameCase>& NameCases() {
  static const std::vector<NameCase> cases = {
      {"t1", "t1", true},
      {"T1", "t1", true},
      {"AbC_z", "aBc_Z", true},
      {"t1", "t2", false},
      {"t1", "t1 ", false},
      // Only letters fold: "@[\]^_`{|}~" are not letters.
      {"[", "{", false},
      {"@", "`", false},
      {"^", "~", false},
      // The byte after a lead byte compares as it is, even a letter.
      {"\xa4\x41", "\xa4\x61", false},
      {"\xa4\x41", "\xa4\x41", true},
      {"\x81Z", "\x81z", false},
      {"\xfeZ", "\xfez", false},
      // 0x80 and 0xFF lead nothing: the letter after them folds.
      {"\x80Z", "\x80z", true},
      {"\xffZ", "\xffz", true},
      // Letters outside a double-byte character fold around it.
      {"x\xa4\x41Y", "X\xa4\x41y", true},
      {"\xa4\xa4Q", "\xa4\xa4q", true},
      // High bytes never fold, whatever a locale would say of them.
      {"\xc9", "\xe9", false},
      {"\xa4", "\xa4", true},
  };
  return cases;
}

}  // namespace testsupport
