/*
 * Compares names without regard to ASCII case and trims text; SameName and FoldedName skip
 * double-byte characters alike, so names that match give equal keys.
 */
#include "core/TextRules.h"

#include "core/String.h"

namespace core {

namespace {

unsigned char FoldAscii(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // A second byte can equal an ASCII letter: folded, A4 41 and A4 61 would wrongly match.
    if (IsLeadByte(x)) {
      // The lead byte and the byte it takes with it compare as they are.
      if (x != y) return false;
      // A lead byte ending the name has no partner; the size test prevents reading past the end.
      if (++i < a.size() && a[i] != b[i]) return false;
      continue;
    }
    if (FoldAscii(x) != FoldAscii(y)) return false;
  }
  return true;
}

std::string FoldedName(std::string_view name) {
  std::string key(name);
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto byte = static_cast<unsigned char>(key[i]);
    if (IsLeadByte(byte)) {
      ++i;  // the double-byte character stays as it is
      continue;
    }
    key[i] = static_cast<char>(FoldAscii(byte));
  }
  return key;
}

// Control characters go too; the unsigned casts keep bytes from 0x80 up from counting as negative.
// The result views the caller's characters.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace core
