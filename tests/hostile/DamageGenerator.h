#pragma once
// The generator behind ForEachCase: one object per (seed, class), which
// walks the class's cases in index order. The classes that apply to both
// forms live in Damage.cpp, the binary form's in DamageBinary.cpp, the XML
// form's in DamageXml.cpp.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Damage.h"
#include "XmlSpans.h"

namespace hostile {

using Bytes = std::vector<uint8_t>;

// Numbers a count, length or offset is set to, for a slot holding `n` in a
// packet of `size` bytes, cut to the slot's width.
std::vector<uint64_t> EdgeValues(uint64_t n, uint64_t size, int width);

class Generator {
 public:
  Generator(size_t seed_index, DamageClass cls, const CaseJudge& judge);
  void Run(DamageClass cls);

 private:
  const Bytes& seed() const { return seed_.bytes; }
  // Hands one case to the judge; binary packets get their checksum fixed
  // first unless told otherwise.
  bool Emit(Bytes bytes, bool fix_checksum = true);
  // Both forms (Damage.cpp).
  void Truncate();
  void Extend();
  void BitFlip();
  void RandomFlip();
  void HeaderByte();
  void Mutate(Bytes& b);
  void Accumulate();
  // The binary form (DamageBinary.cpp).
  void Numbers();
  void TypeTags();
  void Structure();
  void Checksum();
  void StringsPastEnd();
  // The XML form (DamageXml.cpp).
  static void Replace(Bytes& b, size_t at, size_t length, const std::string& with);
  void XmlNumbers();
  void XmlTypeTags();
  // Whether the attribute value at `span` belongs to an attribute `name`.
  bool AttributeNamed(const TextSpan& span, const std::string& name) const;
  void XmlStructure();
  void XmlStringsPastEnd();
  void XmlMarkup();

  size_t seed_index_;
  const Seed& seed_;
  bool binary_;
  std::mt19937_64 rng_;
  const CaseJudge& judge_;
  size_t next_index_ = 0;
};

}  // namespace hostile
